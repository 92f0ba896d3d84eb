# The project's warning flags for our own code; errors only with
# LUMO_WARNINGS_AS_ERRORS (the presets and CI).
function(lumo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Woverloaded-virtual $<$<BOOL:${LUMO_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()

# Our C code: C99, the project's warnings that apply to C (errors with LUMO_WARNINGS_AS_ERRORS).
function(lumo_c_warnings target)
  set_target_properties(${target} PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wstrict-prototypes
                                           $<$<BOOL:${LUMO_WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()
