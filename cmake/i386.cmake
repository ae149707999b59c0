# Toolchain file of the 32-bit x86 build (zolt32): the host's compiler with -m32, Debian's
# i386 libraries through multiarch (scripts/setup installs them). The Qt tools (moc, rcc) of
# the host serve both builds.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
