# Caret moves and contour picks on a million-row line table.
add_executable(edit_bench ${CMAKE_CURRENT_LIST_DIR}/edit_highlight_pick.cpp)
target_link_libraries(edit_bench PRIVATE kerflow_edit kerflow_preview kerflow_canvas kerflow_trace
                      kerflow_console benchmark::benchmark)
