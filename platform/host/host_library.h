// SPDX-License-Identifier: MIT
// The desktop host's one way of reaching a library by name at run time: the X11 libraries (and
// libwayland-client) are reached through the copies SDL has loaded, so the program does not link
// them. A user names the functions it needs as one table of name and function pointer; the
// library is opened once, every row bound, and either all of them are there or none is kept,
// with one text naming the library and what it lacks.
#pragma once

#include <initializer_list>
#include <string>
#include <type_traits>

// One row of a table: the function's name and the pointer bound to it.
class HostBinding {
  public:
    template <typename F>
    HostBinding(F &function, const char *name)
        : m_name(name), m_slot(&function), m_set([](void *slot, void *symbol) {
              *static_cast<F *>(slot) = reinterpret_cast<F>(symbol);
          })
    {
        static_assert(std::is_pointer<F>::value &&
                          std::is_function<typename std::remove_pointer<F>::type>::value,
                      "a binding is a pointer to a function");
    }

  private:
    friend class HostLibrary;
    const char *m_name;
    void *m_slot;
    void (*m_set)(void *slot, void *symbol);
};

// kLoaded: only a copy the process has loaded already counts, closed with this object (SDL on
// EGL or Wayland leaves libGL or libX11 unloaded, and then the host leaves them be).
// kForGood: loaded if need be and kept to the process's end (a handler installed in it stays).
enum class HostLoad { kLoaded, kForGood };

class HostLibrary {
  public:
    HostLibrary() = default;
    HostLibrary(HostLibrary &&other) noexcept;
    HostLibrary &operator=(HostLibrary &&other) noexcept;
    HostLibrary(const HostLibrary &) = delete;
    HostLibrary &operator=(const HostLibrary &) = delete;
    ~HostLibrary() { Close(); }

    // Opens soname as load says and binds every row of table. False, with every row's pointer
    // null and Missing() saying why, when the library is not there or lacks a function; a
    // library already open is closed first.
    bool Bind(const char *soname, std::initializer_list<HostBinding> table,
              HostLoad load = HostLoad::kLoaded);
    // "libX11.so.6 is not loaded", "libX11.so.6 has no XSync"; empty after a full bind.
    const std::string &Missing() const { return m_missing; }
    void Close();

  private:
    void *m_handle = nullptr;
    bool m_forGood = false;
    std::string m_missing;
};
