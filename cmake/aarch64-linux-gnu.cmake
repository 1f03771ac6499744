# SPDX-License-Identifier: MIT
# Cross build for 64-bit Arm Linux with Debian's cross toolchain (crossbuild-essential-arm64) and
# the arm64 -dev packages installed beside the build machine's own (multiarch): the compilers and
# binutils by their target prefix, pkg-config reading the arm64 .pc files, and libraries and
# headers taken from the arm64 folders only.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The Debian package's architecture and its library dependencies: dpkg-shlibdeps (run by cpack)
# looks the program's libraries up among the arm64 packages.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
