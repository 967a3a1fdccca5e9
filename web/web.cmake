# The reader as WebAssembly. Configured with emcmake by scripts/build-web.sh:
#   ZELTO_HOST_BUILD  a native build tree that made the generated sources,
#                     the demo issue and dump_check
#   ZELTO_WEB_DEPS    the prefix holding libxmp, libpng and zlib built with
#                     emscripten
#   ZELTO_WEB_SITE    where the static site is put together
set(ZELTO_HOST_BUILD "" CACHE PATH "A native build tree with the generated sources and the demo issue")
set(ZELTO_WEB_DEPS "" CACHE PATH "The prefix of libxmp, libpng and zlib built with emscripten")
set(ZELTO_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the site is put together")
foreach(setting ZELTO_HOST_BUILD ZELTO_WEB_DEPS)
  if(NOT IS_DIRECTORY "${${setting}}")
    message(FATAL_ERROR "${setting} must name a directory (scripts/build-web.sh sets it up)")
  endif()
endforeach()
# The page is the one real-time host.
set(ZELTO_HOST_SDL OFF CACHE BOOL "" FORCE)
set(ZELTO_HOST_WEB ON CACHE BOOL "" FORCE)

# The libraries emscripten compiled, under the names the native build's
# targets use.
function(zelto_web_library target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${ZELTO_WEB_DEPS}/lib/${archive}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${ZELTO_WEB_DEPS}/include")
endfunction()
zelto_web_library(ZLIB::ZLIB libz.a)
zelto_web_library(PNG::PNG libpng16.a)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
zelto_web_library(PkgConfig::XMP libxmp.a)
# libxmp's header declares its functions for a static library only when
# told so.
set_property(TARGET PkgConfig::XMP PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBXMP_STATIC)

# What the native build generated: the fonts, the lit buttons, the label
# font.
set(host_generated "${ZELTO_HOST_BUILD}/generated")
add_library(zelto_font_data STATIC "${host_generated}/font_data.cpp")
target_include_directories(zelto_font_data PUBLIC ${PROJECT_SOURCE_DIR}/src)
add_library(zelto_art_data STATIC "${host_generated}/label_font_data.cpp" "${host_generated}/button_images.cpp")
target_include_directories(zelto_art_data PUBLIC ${PROJECT_SOURCE_DIR}/src)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
enable_testing()
add_subdirectory(src)
# libxmp's header includes <emscripten.h> inside extern "C", where its C++
# parts do not compile: the sound device gets it first.
target_compile_options(zelto_sound_device PRIVATE "SHELL:-include emscripten.h")
add_subdirectory(web)
