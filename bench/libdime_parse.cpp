// libdime reading a drawing into its model and nothing else. Built by
// bench/floor_table.sh against Debian's libdime-dev, for the table only.
#include <dime/Input.h>
#include <dime/Model.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  dimeInput in;
  if (!in.setFile(argv[1])) return 1;
  dimeModel model;
  if (!model.read(&in)) return 1;
  std::printf("%d records\n", model.countRecords());
  return 0;
}
