// SPDX-License-Identifier: MIT
#include "jpeg_decode.h"

#include <algorithm>
#include <csetjmp>
#include <limits>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct DxJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void DxJpegFail(j_common_ptr info)
{
    DxJpegErrors *errors = reinterpret_cast<DxJpegErrors *>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings that mean the picture is damaged end the decoding; a truncated file is one of them.
void DxJpegWarn(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        DxJpegFail(info);
        break;
    default:
        break;
    }
}

// What the decoding needs across the library's long jump: kept out of the jumping frame.
struct DxJpegJob {
    jpeg_decompress_struct info;
    DxJpegErrors errors;
    std::vector<std::uint8_t> row;
    DxRgbImage *image;
    int largest;
    std::string failure;
};

void DxCmykToRgb(const std::uint8_t *cmyk, std::uint8_t *rgb, int width, bool inverted)
{
    for (int x = 0; x < width; ++x) {
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Inverted values are the amounts of light left: multiply by what black leaves.
        rgb[3 * x] = static_cast<std::uint8_t>((c * k + 127) / 255);
        rgb[3 * x + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        rgb[3 * x + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
}

constexpr std::size_t kFirstImageBytes = std::size_t(1) << 20;

// Room for the first needed bytes of an image of full bytes. The image grows as rows arrive, so a
// file that claims a large image and ends early costs only what it held. Growth jumps to the full
// size once half of it would be passed, so no copy is larger than half the image and a complete
// image never needs more than its own size at once.
void DxMakeRoom(std::vector<std::uint8_t> *rgb, std::size_t needed, std::size_t full)
{
    if (rgb->capacity() >= needed)
        return;
    std::size_t next = std::max({2 * rgb->capacity(), kFirstImageBytes, needed});
    if (next > full / 2)
        next = full;
    rgb->reserve(next);
}

// The reading itself, in a frame of its own without the jump target: in a page every call out of
// a frame that holds one goes through the browser's script, about two thousand of them for an
// image of a few hundred rows.
__attribute__((noinline)) bool DxReadImage(DxJpegJob *job, std::FILE *file)
{
    jpeg_decompress_struct *info = &job->info;
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (static_cast<long>(info->image_width) > job->largest ||
        static_cast<long>(info->image_height) > job->largest) {
        job->failure = "the image is larger than the device's largest texture";
        return false;
    }
    jpeg_start_decompress(info);
    const int width = static_cast<int>(info->output_width);
    const int height = static_cast<int>(info->output_height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (rowBytes / 3 != static_cast<std::size_t>(width) ||
        static_cast<std::size_t>(height) > std::numeric_limits<std::size_t>::max() / rowBytes) {
        job->failure = "the image is too large to hold";
        return false;
    }
    const std::size_t full = rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> &rgb = job->image->rgb;
    rgb.clear();
    if (cmyk)
        job->row.resize(static_cast<std::size_t>(width) * 4);
    while (info->output_scanline < info->output_height) {
        const std::size_t needed = rowBytes * (info->output_scanline + 1);
        DxMakeRoom(&rgb, needed, full);
        rgb.resize(needed);
        std::uint8_t *target = rgb.data() + needed - rowBytes;
        JSAMPROW row = cmyk ? job->row.data() : target;
        jpeg_read_scanlines(info, &row, 1);
        if (cmyk)
            DxCmykToRgb(job->row.data(), target, width, info->saw_Adobe_marker);
    }
    jpeg_finish_decompress(info);
    job->image->width = width;
    job->image->height = height;
    return true;
}

// Runs between jpeg_create_decompress and jpeg_destroy_decompress; false on a long jump.
bool DxDecodeRows(DxJpegJob *job, std::FILE *file)
{
    if (setjmp(job->errors.escape))
        return false;
    return DxReadImage(job, file);
}

} // namespace

bool DxDecodeJpeg(std::FILE *file, int largest, DxRgbImage *image, std::string *why)
{
    DxJpegJob *job = new (std::nothrow) DxJpegJob();
    if (!job) {
        *why = "no memory";
        return false;
    }
    job->image = image;
    job->largest = largest;
    job->info.err = jpeg_std_error(&job->errors.manager);
    job->errors.manager.error_exit = DxJpegFail;
    job->errors.manager.emit_message = DxJpegWarn;
    job->errors.message[0] = '\0';
    bool decoded = false;
    if (setjmp(job->errors.escape) == 0) {
        jpeg_create_decompress(&job->info);
        try {
            decoded = DxDecodeRows(job, file);
        } catch (const std::bad_alloc &) {
            job->failure = "no memory for the image";
        }
        jpeg_destroy_decompress(&job->info);
    }
    if (!decoded) {
        *why = !job->failure.empty() ? job->failure : std::string(job->errors.message);
        std::vector<std::uint8_t>().swap(image->rgb);
    }
    delete job;
    return decoded;
}
