# The Satellite page's paint benchmark; include() it from bench/CMakeLists.txt. It has a main
# of its own, since the paint needs a Qt application (fonts, painter).
find_package(benchmark REQUIRED)
if(TARGET fixora_core AND NOT TARGET fixora-satellite-bench)
  add_executable(fixora-satellite-bench ${CMAKE_CURRENT_LIST_DIR}/SatellitePaintBench.cpp)
  target_link_libraries(fixora-satellite-bench PRIVATE fixora_core benchmark::benchmark)
  set_target_properties(fixora-satellite-bench PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
