# Strict warnings for the project's own targets; the build is kept clean.
# kb_warnings(target [TEST]): the program code also refuses implicit
# conversions from char* to QString; tests may use plain literals.
function(kb_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Woverloaded-virtual
    -Wnon-virtual-dtor -Wcast-align -Wnull-dereference -Wdouble-promotion
    -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(NOT "TEST" IN_LIST ARGN)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  endif()
endfunction()
