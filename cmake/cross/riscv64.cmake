# 64-bit RISC-V (RV64GC): `make ... TARGET=riscv64`, the preset riscv64.
# Atomics narrower than a word are libatomic's. The Makefile reads the
# packages from the line below.
set(TAVIR_CROSS_PACKAGES g++-riscv64-linux-gnu libc6-dev-riscv64-cross qemu-user-static)
set(TAVIR_CROSS_TRIPLET riscv64-linux-gnu)
set(TAVIR_CROSS_QEMU qemu-riscv64-static)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE riscv64)
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT -latomic)
include(${CMAKE_CURRENT_LIST_DIR}/../tavir_cross_toolchain.cmake)
