// SPDX-License-Identifier: MIT
// Shared by the font tests: fontconfig switched to a configuration without any font, for as
// long as this object lives.
#pragma once

#include <string>

class EmptyFontconfig {
  public:
    EmptyFontconfig();
    ~EmptyFontconfig();
    EmptyFontconfig(const EmptyFontconfig &) = delete;
    EmptyFontconfig &operator=(const EmptyFontconfig &) = delete;

    bool Active() const { return m_active; }

  private:
    std::string m_path;
    bool m_hadPrevious = false;
    std::string m_previous;
    bool m_active = false;
};
