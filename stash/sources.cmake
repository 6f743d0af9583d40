# Sources of stash/, listed by hand so that a file lands in the library it belongs to.
# The stash logic that runs without a display: part of the core.
set(SV_STASH_SOURCES
)

# Window classes of stash/ (Qt): built into the window library.
set(SV_STASH_WINDOW_SOURCES
)
