# The project's warning flags for our own code; errors only with
# LUMO_WARNINGS_AS_ERRORS (the presets and CI).
function(lumo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Woverloaded-virtual $<$<BOOL:${LUMO_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()
