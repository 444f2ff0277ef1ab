# Conversion functions under Google Benchmark; the whole-run figures come
# from bench/convert_throughput.sh.
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
target_link_libraries(convert_bench PRIVATE kerflow_convert benchmark::benchmark)
