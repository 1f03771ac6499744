// SPDX-License-Identifier: MIT
// Allocation that may fail, for the page. Emscripten's C++ runtime, built without exceptions,
// ends the page when malloc fails, in new (std::nothrow) too, where the program expects a null
// pointer and takes its own way out: E_OUTOFMEMORY, a screenshot that writes nothing, "Couldn't
// initialize scene.". These replace the runtime's with what the standard asks of them. A plain
// new that fails still ends the page: without exceptions there is nothing to throw.
#include <cstdlib>
#include <new>

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}
