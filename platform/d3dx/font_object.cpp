// SPDX-License-Identifier: MIT
// The D3DX font: a face, its glyph atlas on the device, and text drawn through the device's text
// path. Between Begin and End the text is gathered and drawn at End, one draw per colour and clip.
#include "font_description.h"
#include "font_face.h"
#include "font_glyphs.h"
#include "font_layout.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/d3dx8.h"
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The clip of DT_NOCLIP text: wider than any back buffer.
constexpr RECT kNoClip = {-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
constexpr DWORD kSupportedFormats = DT_NOCLIP;

// On the desktop printable ASCII is made at creation so that drawing it needs no FreeType work.
// A page makes every glyph at its first draw instead: what the font makes at creation delays the
// page's first frame, which draws a handful of them.
#ifdef __EMSCRIPTEN__
constexpr bool kWarmPrintable = false;
#else
constexpr bool kWarmPrintable = true;
#endif
constexpr std::uint32_t kFirstPrintable = 0x20;
constexpr std::uint32_t kLastPrintable = 0x7E;

bool DxSameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct DxTextBatch {
    D3DCOLOR color = 0;
    RECT clip{};
    std::vector<GlTextQuad> quads;
};

class DxFont final : public GlCounted<ID3DXFont, HookObject::kFont> {
  public:
    // The face is made at the device's scale; lineHeight is the cell height at the size asked
    // for, the one the caller reads back.
    DxFont(IDirect3DDevice8 *device, std::unique_ptr<DxFontFace> face, int atlasSide, float scale,
           int lineHeight)
        : m_device(device), m_face(std::move(face)), m_glyphs(*m_face, atlasSide), m_scale(scale),
          m_lineHeight(lineHeight)
    {
        m_device->AddRef();
    }

    // Makes the device atlas, with printable ASCII in it where it is made ahead; false when the
    // device has no room.
    bool Prepare()
    {
        m_atlas = GlCreateCoverageAtlas(m_device, m_glyphs.AtlasSide(), m_glyphs.AtlasSide());
        if (m_atlas == 0)
            return false;
        if (kWarmPrintable) {
            m_glyphs.Warm(kFirstPrintable, kLastPrintable);
            Upload();
        }
        return true;
    }

    HRESULT Begin() override
    {
        HookCall("ID3DXFont::Begin", {});
        if (m_begun) {
            ReportOnce("ID3DXFont::Begin: called again before End");
            return D3DERR_INVALIDCALL;
        }
        m_begun = true;
        return D3D_OK;
    }

    INT DrawTextA(LPCSTR text, INT count, RECT *rect, DWORD format, D3DCOLOR color) override
    {
        HookCall("ID3DXFont::DrawTextA",
                 {rect ? double(rect->left) : 0.0, rect ? double(rect->top) : 0.0,
                  rect ? double(rect->right) : 0.0, rect ? double(rect->bottom) : 0.0,
                  double(count), double(format), double(color)});
        if (!text || !rect || count < -1) {
            ReportOnce("ID3DXFont::DrawTextA: no text, no rectangle or a count below -1");
            return 0;
        }
        if (format & ~kSupportedFormats) {
            ReportOnce("ID3DXFont::DrawTextA: only the format 0 (left, top, clipped) and "
                       "DT_NOCLIP are supported; centring, right or bottom alignment, word "
                       "breaks and DT_CALCRECT are not");
            return 0;
        }
        const std::size_t length = count == -1 ? std::strlen(text) : std::size_t(count);
        const bool clip = (format & DT_NOCLIP) == 0;
        // Laid out in the device's pixels, with glyphs made at its scale: sharp, not scaled up.
        const RECT place = {GlScaled(m_scale, rect->left), GlScaled(m_scale, rect->top),
                            GlScaled(m_scale, rect->right), GlScaled(m_scale, rect->bottom)};
        const RECT &clipRect = clip ? place : kNoClip;
        std::vector<GlTextQuad> &quads = m_begun ? Batch(color, clipRect).quads : m_now;
        const int lines = DxLayoutText(m_glyphs, text, length, place, clip, &quads);
        Upload();
        if (!m_begun) {
            HRESULT result = Draw(color, clipRect, m_now);
            m_now.clear();
            if (FAILED(result))
                return 0;
        }
        return lines * m_lineHeight;
    }

    HRESULT End() override
    {
        HookCall("ID3DXFont::End", {});
        if (!m_begun) {
            ReportOnce("ID3DXFont::End: called without Begin");
            return D3DERR_INVALIDCALL;
        }
        m_begun = false;
        HRESULT result = D3D_OK;
        for (std::size_t i = 0; i < m_batchesUsed; ++i) {
            DxTextBatch &batch = m_batches[i];
            HRESULT drawn = Draw(batch.color, batch.clip, batch.quads);
            if (FAILED(drawn) && SUCCEEDED(result))
                result = drawn;
            batch.quads.clear();
        }
        m_batchesUsed = 0;
        return result;
    }

  private:
    ~DxFont() override
    {
        if (m_atlas != 0)
            GlDestroyCoverageAtlas(m_device, m_atlas);
        m_device->Release();
    }

    // The batches keep their storage from frame to frame, so a steady frame allocates nothing.
    DxTextBatch &Batch(D3DCOLOR color, const RECT &clip)
    {
        for (std::size_t i = 0; i < m_batchesUsed; ++i)
            if (m_batches[i].color == color && DxSameRect(m_batches[i].clip, clip))
                return m_batches[i];
        if (m_batchesUsed == m_batches.size())
            m_batches.emplace_back();
        DxTextBatch &batch = m_batches[m_batchesUsed++];
        batch.color = color;
        batch.clip = clip;
        return batch;
    }

    HRESULT Draw(D3DCOLOR color, const RECT &clip, const std::vector<GlTextQuad> &quads)
    {
        if (quads.empty())
            return D3D_OK;
        return GlDrawText(m_device, m_atlas, quads.data(), static_cast<int>(quads.size()), color,
                          clip);
    }

    void Upload()
    {
        int top = 0, bottom = 0;
        if (m_glyphs.TakeChangedRows(&top, &bottom))
            GlUpdateCoverageAtlas(m_device, m_atlas, 0, top, m_glyphs.AtlasSide(), bottom - top,
                                  m_glyphs.Row(top));
    }

    IDirect3DDevice8 *m_device;
    std::unique_ptr<DxFontFace> m_face;
    DxGlyphCache m_glyphs;
    float m_scale;
    int m_lineHeight;
    unsigned m_atlas = 0;
    bool m_begun = false;
    std::vector<DxTextBatch> m_batches;
    std::size_t m_batchesUsed = 0;
    std::vector<GlTextQuad> m_now;
};

// What the font cannot do: rotated text, underline and strike-out, other character sets.
bool DxDescriptionSupported(const DxFontDescription &d)
{
    if (d.escapement != 0 || d.orientation != 0) {
        ReportOnce("D3DXCreateFont: rotated text (escapement, orientation) is not supported");
        return false;
    }
    if (d.underline || d.strikeOut) {
        ReportOnce("D3DXCreateFont: underline and strike-out are not supported");
        return false;
    }
    if (d.charSet != ANSI_CHARSET && d.charSet != DEFAULT_CHARSET) {
        ReportOnce("D3DXCreateFont: only the ANSI character set is supported");
        return false;
    }
    return true;
}

} // namespace

HRESULT WINAPI D3DXCreateFont(IDirect3DDevice8 *device, HFONT font, ID3DXFont **result)
{
    if (HookFail(HookFault::kD3DXCreateFont))
        return E_OUTOFMEMORY;
    DxFontDescription description;
    if (!result || !device || !GlIsDevice(device) || !DxFontDescriptionOf(font, &description)) {
        ReportOnce("D3DXCreateFont: needs a live device, a font from CreateFontA and a place "
                   "for the result");
        return D3DERR_INVALIDCALL;
    }
    *result = nullptr;
    if (!DxDescriptionSupported(description))
        return D3DERR_NOTAVAILABLE;

    std::string why;
    std::unique_ptr<DxFontFace> face = DxFontFace::Open(description, &why);
    if (!face) {
        std::fprintf(stderr, "quorvane: D3DXCreateFont: no font for the face \"%s\": %s\n",
                     description.faceName.c_str(), why.c_str());
        return D3DERR_NOTAVAILABLE;
    }
    const int lineHeight = face->CellHeight();
    // On a high-DPI screen the glyphs are made at the height the screen shows, from the same
    // face: the caller's sizes (the height asked, the lines' height) stay its own.
    const float scale = GlDeviceScale(device);
    if (scale != 1.0f) {
        DxFontDescription scaled = description;
        scaled.height = GlScaled(scale, description.height);
        scaled.width = GlScaled(scale, description.width);
        face = DxFontFace::Open(scaled, &why);
        if (!face) {
            std::fprintf(stderr, "quorvane: D3DXCreateFont: no font for the face \"%s\": %s\n",
                         description.faceName.c_str(), why.c_str());
            return D3DERR_NOTAVAILABLE;
        }
    }
    int side = DxGlyphCache::AtlasSideFor(face->CellHeight(), GlMaxTextureSize(device));
    DxFont *made = new DxFont(device, std::move(face), side, scale, lineHeight);
    if (!made->Prepare()) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    HookPhase("font");
    *result = made;
    return D3D_OK;
}
