// The precompiled header sets (cmake/KWOPrecompiledHeaders.cmake) are made
// with the flags of a target of this one source, which has nothing to compile.
