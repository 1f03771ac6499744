// SPDX-License-Identifier: MIT
#include "platform/host/host_library.h"

#include <dlfcn.h>
#include <utility>

HostLibrary::HostLibrary(HostLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_forGood(other.m_forGood),
      m_missing(std::move(other.m_missing))
{
}

HostLibrary &HostLibrary::operator=(HostLibrary &&other) noexcept
{
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_forGood = other.m_forGood;
        m_missing = std::move(other.m_missing);
    }
    return *this;
}

void HostLibrary::Close()
{
    if (m_handle && !m_forGood)
        dlclose(m_handle);
    m_handle = nullptr;
}

bool HostLibrary::Bind(const char *soname, std::initializer_list<HostBinding> table, HostLoad load)
{
    Close();
    m_forGood = load == HostLoad::kForGood;
    m_missing.clear();
    m_handle = dlopen(soname, m_forGood ? RTLD_NOW : RTLD_NOW | RTLD_NOLOAD);
    if (!m_handle)
        m_missing = std::string(soname) + (m_forGood ? " cannot be loaded" : " is not loaded");
    for (const HostBinding &row : table) {
        void *symbol = m_handle && m_missing.empty() ? dlsym(m_handle, row.m_name) : nullptr;
        if (!symbol && m_missing.empty())
            m_missing = std::string(soname) + " has no " + row.m_name;
        row.m_set(row.m_slot, symbol);
    }
    if (m_missing.empty())
        return true;
    // A half-bound table is never used: every row goes back to null.
    for (const HostBinding &row : table)
        row.m_set(row.m_slot, nullptr);
    Close();
    return false;
}
