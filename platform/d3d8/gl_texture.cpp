// SPDX-License-Identifier: MIT
#include "gl_texture.h"

#include "gl_report.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/hooks/hooks_export.h"

#include <algorithm>
#include <new>

HRESULT GlCreateTexture(IDirect3DDevice8 *device, D3DFORMAT format,
                        const std::vector<GlTextureLevel> &levels, IDirect3DTexture8 **texture)
{
    if (!texture)
        return GlRefuse(D3DERR_INVALIDCALL, "GlCreateTexture: no place for the texture");
    *texture = nullptr;
    if (!GlIsDevice(device))
        return GlRefuse(D3DERR_INVALIDCALL, "GlCreateTexture: not a live device");
    if (format != D3DFMT_R8G8B8 && format != D3DFMT_X8R8G8B8)
        return GlRefuse(D3DERR_NOTAVAILABLE,
                        "GlCreateTexture: unsupported format " + std::to_string(format));
    GlDevice *owner = static_cast<GlDevice *>(device);
    if (levels.empty() || levels[0].width < 1 || levels[0].height < 1 ||
        levels[0].width > owner->MaxTextureSize() || levels[0].height > owner->MaxTextureSize())
        return GlRefuse(D3DERR_INVALIDCALL, "GlCreateTexture: level 0 has an impossible size");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const GlTextureLevel &level = levels[i];
        const bool halved = i == 0 || (level.width == std::max(1, levels[i - 1].width / 2) &&
                                       level.height == std::max(1, levels[i - 1].height / 2) &&
                                       (levels[i - 1].width > 1 || levels[i - 1].height > 1));
        if (!halved || level.rgb.size() != static_cast<std::size_t>(level.width) * level.height * 3)
            return GlRefuse(D3DERR_INVALIDCALL,
                            "GlCreateTexture: level " + std::to_string(i) + " is malformed");
    }

    GlTexture *made = new (std::nothrow) GlTexture(owner, format);
    auto fill = [&] {
        for (const GlTextureLevel &level : levels)
            made->m_sizes.push_back({level.width, level.height});
    };
    auto upload = [&] {
        glGenTextures(1, &made->m_name);
        glBindTexture(GL_TEXTURE_2D, made->m_name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // ES takes RGB rows only into RGB storage; the levels have no alpha to keep, and RGB8
        // samples as an opaque RGBA8 would.
        const GLenum internal = format == D3DFMT_R8G8B8 || GlEs() ? GL_RGB8 : GL_RGBA8;
        const GLsizei count = static_cast<GLsizei>(levels.size());
        if (GlEs()) {
            // Storage for the whole chain at once, then its levels into it.
            glTexStorage2D(GL_TEXTURE_2D, count, internal, levels[0].width, levels[0].height);
            for (GLsizei i = 0; i < count; ++i)
                glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, levels[i].width, levels[i].height, GL_RGB,
                                GL_UNSIGNED_BYTE, levels[i].rgb.data());
        } else {
            for (GLsizei i = 0; i < count; ++i)
                glTexImage2D(GL_TEXTURE_2D, i, internal, levels[i].width, levels[i].height, 0,
                             GL_RGB, GL_UNSIGNED_BYTE, levels[i].rgb.data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, count - 1);
        GlSendAhead();
        const bool taken = GlTakeError() == GL_NO_ERROR;
        owner->Gl().ForgetTextures(); // bound on whichever unit was active
        return taken;
    };
    return GlTexture::Make(made, texture, fill, upload);
}

HRESULT GlTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc)
{
    if (!desc || level >= m_sizes.size())
        return GlRefuse(D3DERR_INVALIDCALL, "GetLevelDesc: no such level");
    const int bytes = m_format == D3DFMT_R8G8B8 ? 3 : 4;
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = 0;
    desc->Pool = D3DPOOL_DEFAULT;
    desc->Size = static_cast<UINT>(m_sizes[level].width * m_sizes[level].height * bytes);
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = static_cast<UINT>(m_sizes[level].width);
    desc->Height = static_cast<UINT>(m_sizes[level].height);
    return D3D_OK;
}
