# Whole-trace benchmark: interpretation, trace file and drawing.
add_executable(trace_bench ${CMAKE_CURRENT_LIST_DIR}/trace_bench.cpp)
target_link_libraries(trace_bench PRIVATE kerflow_trace kerflow_console)
