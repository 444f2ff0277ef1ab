# Whole-trace benchmark: interpretation, trace file and drawing.
add_executable(trace_bench ${CMAKE_CURRENT_LIST_DIR}/trace_bench.cpp)
target_link_libraries(trace_bench PRIVATE kerflow_trace kerflow_preview
                      kerflow_canvas kerflow_console)

# The interpreter's per-line cost.
add_executable(trace_words_bench ${CMAKE_CURRENT_LIST_DIR}/trace_words_bench.cpp)
target_link_libraries(trace_words_bench PRIVATE kerflow_trace
                      benchmark::benchmark)
