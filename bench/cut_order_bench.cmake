# Cut-ready order on a sheet of generated parts; the whole-run figures come
# from bench/cut_order_throughput.sh.
add_executable(cut_order_bench ${CMAKE_CURRENT_LIST_DIR}/cut_order_bench.cpp)
target_link_libraries(cut_order_bench PRIVATE kerflow_convert
                      benchmark::benchmark)
