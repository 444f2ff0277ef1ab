# Redrawing a zoomed view of a million segments from the kept segments.
add_executable(zoom_bench ${CMAKE_CURRENT_LIST_DIR}/zoomed_redraw.cpp)
target_link_libraries(zoom_bench PRIVATE kerflow_preview kerflow_trace
                      benchmark::benchmark)
