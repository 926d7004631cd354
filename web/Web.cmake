# The browser build of the program (Emscripten): the same game, linked with the libraries scripts/web.sh
# built for WebAssembly, and a page around it. The output folder (build/web/site) holds static files only.

# The page's questions to the game (where to press a named button).
target_sources(mergeduel PRIVATE ${CMAKE_SOURCE_DIR}/web/BrowserHooks.cpp)

# Emscripten's libc++ of this release predates a few C++20 library parts the game uses.
target_compile_options(mergeduel_warnings INTERFACE -isystem ${CMAKE_SOURCE_DIR}/web/compat
  -include ${CMAKE_SOURCE_DIR}/web/compat/Compat.hpp)
# Clang reports two things GCC keeps quiet about (a class declared once as a struct, an unused inline helper);
# the desktop build, where warnings are kept at zero, is the judge of those.
target_compile_options(mergeduel_warnings INTERFACE -Wno-mismatched-tags -Wno-unused-function
  -Wno-deprecated-experimental-coroutine -Wno-format-security
  # EM_ASM names its arguments $0, $1, ...
  -Wno-dollar-in-identifier-extension)

# Exceptions are part of the game's error handling (caught and logged); emcc leaves them out unless asked.
target_compile_options(mergeduel_warnings INTERFACE -fexceptions)
target_link_options(mergeduel PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0
  # Cairo calls some of its path callbacks through a pointer of another type, which WebAssembly traps.
  -sEMULATE_FUNCTION_POINTER_CASTS=1
  -sEXPORTED_RUNTIME_METHODS=[FS,ENV,ccall,addRunDependency,removeRunDependency]
  -lidbfs.js
  # JavaScript helpers SDL's sound and main loop call into, which the linker cannot see being used.
  # (the names are in a file: a '$' on a command line is the shell's)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  # Text is drawn with the fonts the desktop finds through fontconfig, shipped in the page's data file.
  "SHELL:--preload-file ${MERGEDUEL_FONT_DIR}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${MERGEDUEL_FONT_DIR}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")

set(MERGEDUEL_SITE ${CMAKE_BINARY_DIR}/site)
set(MERGEDUEL_PAGE_FILES ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/page.css)
set_target_properties(mergeduel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${MERGEDUEL_SITE})
add_custom_command(TARGET mergeduel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${MERGEDUEL_PAGE_FILES} ${MERGEDUEL_SITE}
  COMMENT "The page around the game")
