# Warnings and sanitizers applied to every target of the project.
add_compile_options(-Wall -Wextra)
# CI fails on any warning; a local build only reports them, so a newer compiler's new
# warning never stops a developer.
if(ZUV_WERROR)
  add_compile_options(-Werror)
endif()
if(ZUV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC 12's flow analysis misreads the sanitizers' instrumentation inside the standard
  # library (std::function, <regex>) as uninitialised reads; the plain build keeps the check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(ZUV_FUZZ)
  # clang 14's function check cannot compile coroutines ("Cannot represent a difference across
  # sections"), so it alone is left out of the undefined-behaviour checks.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
