# SPDX-License-Identifier: MIT
# The shipped build hardened as Debian hardens its own packages (dpkg-buildflags with
# hardening=+all): checked format strings, fortified C library calls, strong stack protector,
# stack clash protection, control-flow protection, read-only relocations bound at start, and a
# position-independent program. Release builds get it, and with them the Debian package, which
# is made from one. Debian 12's dpkg-buildflags leaves out stack clash and control-flow
# protection, which later releases add to hardening=+all; they are asked for here by name.
#
# The sanitizer builds go without: _FORTIFY_SOURCE's checked calls bypass AddressSanitizer's own
# checks of the same calls. The web build has no such flags.
if(EMSCRIPTEN OR QV_SANITIZE)
  return()
endif()

include(CheckCXXCompilerFlag)

set(qv_hardening_flags -Wformat -Werror=format-security -fstack-protector-strong
  -fstack-clash-protection -fPIE)
# Control-flow protection is spelled per architecture: CET on x86, PAC and BTI on 64-bit Arm.
check_cxx_compiler_flag(-fcf-protection qv_have_cf_protection)
check_cxx_compiler_flag(-mbranch-protection=standard qv_have_branch_protection)
if(qv_have_cf_protection)
  list(APPEND qv_hardening_flags -fcf-protection)
elseif(qv_have_branch_protection)
  list(APPEND qv_hardening_flags -mbranch-protection=standard)
endif()

set(qv_release $<CONFIG:Release>)
foreach(flag ${qv_hardening_flags})
  add_compile_options($<${qv_release}:${flag}>)
endforeach()
# Fortification works from the optimiser's knowledge of object sizes, which Release has.
add_compile_definitions($<${qv_release}:_FORTIFY_SOURCE=2>)
add_link_options($<${qv_release}:-Wl,-z,relro,-z,now>)
add_link_options($<$<AND:${qv_release},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>)
