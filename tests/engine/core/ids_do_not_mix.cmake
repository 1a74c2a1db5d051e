# cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... -DMIX=N -P ids_do_not_mix.cmake
# MIX=0 must compile (so a failure below is the mix, not a broken include); any other must fail
# with the compiler naming a conversion.
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} -DMIX=${MIX} ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(MIX EQUAL 0)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ids' own uses do not compile:\n${err}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "case ${MIX}: two kinds of id mixed and it compiled")
elseif(NOT err MATCHES "conver|no match|cannot")
  message(FATAL_ERROR "case ${MIX} failed for another reason:\n${err}")
endif()
