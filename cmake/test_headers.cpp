// The target that owns the test programs' precompiled header has nothing else to build.
