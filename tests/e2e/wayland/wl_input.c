// SPDX-License-Identifier: MIT
// Virtual input for end-to-end runs under a wlroots compositor: one keyboard with a named "us"
// keymap and one pointer, both kept for the whole run, driven by lines read from a FIFO.
//   qv_wl_input FIFO
// Commands, one a line:
//   key NAME        press and release a key (an xkb keysym name: F4, Escape, h, Shift_L)
//   down NAME       press a key
//   up NAME         release a key
//   move DX DY      move the pointer by DX, DY
//   warp X Y        put the pointer at X, Y of the output layout's WIDTHxHEIGHT (see -s)
//   click BUTTON    press and release left, right or middle
//   press BUTTON    press a button;  release BUTTON: release it
//   sleep MS        wait MS milliseconds before the next line
// Each line is answered on standard output once the compositor has handled it, with "ok LINE"
// or "error LINE: why", so that a test can wait for its input to have arrived. "ready" comes
// first, once both devices exist.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

struct input {
    struct wl_display *display;
    struct wl_seat *seat;
    struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;
    struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
    struct zwp_virtual_keyboard_v1 *keyboard;
    struct zwlr_virtual_pointer_v1 *pointer;
    struct xkb_keymap *keymap;
    struct xkb_state *state;
    unsigned width, height; // the extent that warp's coordinates are in
};

static void on_global(void *data, struct wl_registry *registry, uint32_t name,
                      const char *interface, uint32_t version)
{
    struct input *in = data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !in->seat)
        in->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        in->keyboard_manager =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        in->pointer_manager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static void sleep_ms(long ms)
{
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Hands the compositor the keymap's text in a sealed memory file; SDL 2.26 needs a keymap with
// named layouts (a nameless one makes it ask xkbcommon for a layout that does not exist).
static bool send_keymap(struct input *in)
{
    struct xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return false;
    struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    in->keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_context_unref(context);
    if (!in->keymap)
        return false;
    in->state = xkb_state_new(in->keymap);
    char *text = xkb_keymap_get_as_string(in->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text || !in->state)
        return false;
    size_t size = strlen(text) + 1;
    int fd = memfd_create("qv-keymap", MFD_CLOEXEC);
    bool written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
    free(text);
    if (!written)
        return false;
    zwp_virtual_keyboard_v1_keymap(in->keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   (uint32_t)size);
    close(fd);
    return true;
}

// The keycode whose first level gives the keysym NAME, matched exactly first and then
// regardless of case, so that "f4" and "escape" do too.
static xkb_keycode_t find_key(const struct input *in, const char *name)
{
    xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol)
        wanted = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
    if (wanted == XKB_KEY_NoSymbol)
        return XKB_KEYCODE_INVALID;
    xkb_keycode_t last = xkb_keymap_max_keycode(in->keymap);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(in->keymap); code <= last; ++code) {
        const xkb_keysym_t *syms;
        int count = xkb_keymap_key_get_syms_by_level(in->keymap, code, 0, 0, &syms);
        for (int i = 0; i < count; ++i)
            if (syms[i] == wanted)
                return code;
    }
    return XKB_KEYCODE_INVALID;
}

// Sends one key change and the modifiers it leaves, as a physical keyboard's driver would.
static void send_key(struct input *in, xkb_keycode_t code, bool down)
{
    // The protocol takes evdev codes; xkb's are 8 higher.
    zwp_virtual_keyboard_v1_key(in->keyboard, now_ms(), code - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(in->state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(
        in->keyboard, xkb_state_serialize_mods(in->state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(in->state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(in->state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(in->state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static bool find_button(const char *name, uint32_t *button)
{
    static const struct {
        const char *name;
        uint32_t code;
    } buttons[] = {{"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}};
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i) {
        if (strcmp(name, buttons[i].name) == 0) {
            *button = buttons[i].code;
            return true;
        }
    }
    return false;
}

static void send_button(struct input *in, uint32_t button, bool down)
{
    zwlr_virtual_pointer_v1_button(in->pointer, now_ms(), button,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED
                                        : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(in->pointer);
}

static void answer(const char *line, const char *error, ...)
{
    if (!error) {
        printf("ok %s\n", line);
    } else {
        va_list args;
        va_start(args, error);
        printf("error %s: ", line);
        vprintf(error, args);
        putchar('\n');
        va_end(args);
    }
    fflush(stdout);
}

// Carries out one command line; false when the compositor is gone.
static bool run_line(struct input *in, const char *line)
{
    char verb[16], name[64];
    int a, b;
    const char *error = NULL;
    if (sscanf(line, "%15s", verb) != 1)
        return true;
    if (strcmp(verb, "key") == 0 || strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0) {
        xkb_keycode_t code = XKB_KEYCODE_INVALID;
        if (sscanf(line, "%*s %63s", name) == 1)
            code = find_key(in, name);
        if (code == XKB_KEYCODE_INVALID) {
            error = "no such key";
        } else {
            if (strcmp(verb, "up") != 0)
                send_key(in, code, true);
            if (strcmp(verb, "down") != 0)
                send_key(in, code, false);
        }
    } else if (strcmp(verb, "move") == 0 && sscanf(line, "%*s %d %d", &a, &b) == 2) {
        zwlr_virtual_pointer_v1_motion(in->pointer, now_ms(), wl_fixed_from_int(a),
                                       wl_fixed_from_int(b));
        zwlr_virtual_pointer_v1_frame(in->pointer);
    } else if (strcmp(verb, "warp") == 0 && sscanf(line, "%*s %d %d", &a, &b) == 2 && a >= 0 &&
               b >= 0 && (unsigned)a < in->width && (unsigned)b < in->height) {
        zwlr_virtual_pointer_v1_motion_absolute(in->pointer, now_ms(), (uint32_t)a, (uint32_t)b,
                                                in->width, in->height);
        zwlr_virtual_pointer_v1_frame(in->pointer);
    } else if (strcmp(verb, "click") == 0 || strcmp(verb, "press") == 0 ||
               strcmp(verb, "release") == 0) {
        uint32_t button;
        if (sscanf(line, "%*s %63s", name) != 1 || !find_button(name, &button)) {
            error = "no such button";
        } else {
            if (strcmp(verb, "release") != 0)
                send_button(in, button, true);
            if (strcmp(verb, "press") != 0)
                send_button(in, button, false);
        }
    } else if (strcmp(verb, "sleep") == 0 && sscanf(line, "%*s %d", &a) == 1 && a >= 0) {
        wl_display_flush(in->display);
        sleep_ms(a);
    } else {
        error = "not understood";
    }
    // The round trip returns once the compositor has handled all the requests before it.
    if (wl_display_roundtrip(in->display) < 0)
        return false;
    answer(line, error);
    return true;
}

// Reads command lines from FIFO until the compositor goes away. The FIFO is opened for writing
// too, so it never reaches its end when a writer closes it.
static int run(struct input *in, const char *fifo)
{
    int fd = open(fifo, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "qv_wl_input: cannot open %s: %s\n", fifo, strerror(errno));
        return 1;
    }
    char buffer[4096];
    size_t used = 0;
    struct pollfd fds[2] = {{wl_display_get_fd(in->display), POLLIN, 0}, {fd, POLLIN, 0}};
    for (;;) {
        if (wl_display_flush(in->display) < 0 && errno != EAGAIN)
            return 1;
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents & (POLLERR | POLLHUP))
            return 1;
        if ((fds[0].revents & POLLIN) && wl_display_dispatch(in->display) < 0)
            return 1;
        if (!(fds[1].revents & POLLIN))
            continue;
        ssize_t got = read(fd, buffer + used, sizeof buffer - 1 - used);
        if (got <= 0)
            continue;
        used += (size_t)got;
        char *start = buffer, *end;
        while ((end = memchr(start, '\n', used - (size_t)(start - buffer)))) {
            *end = '\0';
            if (!run_line(in, start))
                return 1;
            start = end + 1;
        }
        used -= (size_t)(start - buffer);
        memmove(buffer, start, used);
        if (used == sizeof buffer - 1) {
            fprintf(stderr, "qv_wl_input: a line longer than %zu bytes\n", used);
            return 1;
        }
    }
}

int main(int argc, char **argv)
{
    struct input in = {.width = 1024, .height = 768};
    int opt;
    while ((opt = getopt(argc, argv, "s:")) != -1) {
        if (opt != 's' || sscanf(optarg, "%ux%u", &in.width, &in.height) != 2) {
            fprintf(stderr, "usage: qv_wl_input [-s WIDTHxHEIGHT] FIFO\n");
            return 2;
        }
    }
    if (optind + 1 != argc) {
        fprintf(stderr, "usage: qv_wl_input [-s WIDTHxHEIGHT] FIFO\n");
        return 2;
    }
    in.display = wl_display_connect(NULL);
    if (!in.display) {
        fprintf(stderr, "qv_wl_input: no Wayland compositor answers\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(in.display);
    wl_registry_add_listener(registry, &registry_listener, &in);
    wl_display_roundtrip(in.display);
    if (!in.seat || !in.keyboard_manager || !in.pointer_manager) {
        fprintf(stderr, "qv_wl_input: the compositor offers no seat, virtual keyboard or virtual "
                        "pointer\n");
        return 1;
    }
    in.keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(in.keyboard_manager, in.seat);
    in.pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(in.pointer_manager, in.seat);
    if (!send_keymap(&in)) {
        fprintf(stderr, "qv_wl_input: cannot make the \"us\" keymap\n");
        return 1;
    }
    if (wl_display_roundtrip(in.display) < 0) {
        fprintf(stderr, "qv_wl_input: the compositor refused the devices\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    int rc = run(&in, argv[optind]);
    fprintf(stderr, "qv_wl_input: the compositor has gone\n");
    return rc;
}
