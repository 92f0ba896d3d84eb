# lumo_readme_snippet(NAME OUTPUT): writes the README's block marked
# <!-- snippet: NAME --> (as tests/package/readme-snippets.sh reads it) to OUTPUT
# at configure time, so that a target builds the code the README shows; the
# configuration runs again when the README changes.
function(lumo_readme_snippet name output)
  set(readme_path ${PROJECT_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme_path})
  file(READ ${readme_path} readme)
  string(FIND "${readme}" "<!-- snippet: ${name} -->\n" marker)
  if(marker EQUAL -1)
    message(FATAL_ERROR "README.md has no snippet ${name}")
  endif()
  string(SUBSTRING "${readme}" ${marker} -1 rest)
  string(FIND "${rest}" "\n" fence)  # the end of the marker's line
  string(SUBSTRING "${rest}" ${fence} -1 rest)
  string(SUBSTRING "${rest}" 1 -1 rest)
  string(FIND "${rest}" "\n" fence)  # the end of the opening fence's line
  math(EXPR start "${fence} + 1")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "\n```\n" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "README.md's snippet ${name} is not closed")
  endif()
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${rest}" 0 ${end} code)
  file(CONFIGURE OUTPUT ${output} CONTENT "${code}" @ONLY)
endfunction()
