# Cross-compiles for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers against the arm64
# libraries that multiarch installs beside the build machine's own (Qt in
# /usr/lib/aarch64-linux-gnu), and runs the resulting programs, the tests among them, under
# qemu-user. scripts/build-arm64.sh installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TANDREL_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TANDREL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TANDREL_CROSS_TRIPLET}-g++)
# Multiarch: the arm64 packages' libraries and CMake files sit in the triplet's folders of the
# build machine's own root.
set(CMAKE_LIBRARY_ARCHITECTURE ${TANDREL_CROSS_TRIPLET})

set(CMAKE_FIND_ROOT_PATH /usr/${TANDREL_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Qt's build tools (moc, rcc, uic) come from the build machine's Qt: Debian ships them for any
# architecture (Multi-Arch: foreign), and Qt's CMake files look for them under this prefix.
set(QT_HOST_PATH /usr)

# The programs run on the arm64 C library that multiarch installs (libc6:arm64, which Qt pulls
# in), found where an arm64 machine has it: /lib/ld-linux-aarch64.so.1. Not on the cross
# compiler's own copy (qemu's -L /usr/aarch64-linux-gnu): with Debian 12's qemu 7.2 and that
# copy (2.36-8cross1) a program hangs in its first thread's creation.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
