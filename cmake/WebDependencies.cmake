# The web build's libraries: static WebAssembly builds of Debian's source packages in one prefix
# (web/build-libs.sh makes it), wrapped as the same targets the desktop build finds, so the
# modules' CMake files do not know which build they are in.
if(NOT SALON_WEB_PREFIX OR NOT EXISTS "${SALON_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "The web build needs -DSALON_WEB_PREFIX=<folder made by web/build-libs.sh>; "
                      "'${SALON_WEB_PREFIX}' is not one (./scripts/web.sh passes it)")
endif()
set(web_inc "${SALON_WEB_PREFIX}/include")
set(web_lib "${SALON_WEB_PREFIX}/lib")

function(salon_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${web_inc} ${ARG_INCLUDES})
  foreach(lib ${ARG_LIBS})
    target_link_libraries(${name} INTERFACE "${web_lib}/lib${lib}.a")
  endforeach()
  target_compile_definitions(${name} INTERFACE ${ARG_DEFINES})
endfunction()

salon_web_target(SDL2::SDL2 INCLUDES ${web_inc}/SDL2 LIBS SDL2)
salon_web_target(PkgConfig::EPOXY)  # WebGL 2 needs no loader: engine/platform/gl.hpp
salon_web_target(PkgConfig::STB INCLUDES ${web_inc}/stb LIBS stb)
salon_web_target(PkgConfig::IMGUI INCLUDES ${web_inc}/imgui LIBS imgui)
salon_web_target(salon::bullet INCLUDES ${web_inc}/bullet LIBS BulletDynamics BulletCollision LinearMath)
salon_web_target(salon::recast INCLUDES ${web_inc}/recastnavigation LIBS DetourCrowd Detour Recast)
salon_web_target(SQLite::SQLite3 LIBS sqlite3)
salon_web_target(nlohmann_json::nlohmann_json)
salon_web_target(glm::glm)
salon_web_target(CLI11::CLI11)
# Debian's spdlog is set to use the external fmt; both are used as header-only libraries here.
salon_web_target(fmt::fmt DEFINES FMT_HEADER_ONLY)
salon_web_target(spdlog::spdlog DEFINES FMT_HEADER_ONLY)
salon_web_target(Threads::Threads)
