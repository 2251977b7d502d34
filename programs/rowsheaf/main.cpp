// rowsheaf: joins a numbered series of CSV files into one CSV file, one line
// per index: the second line of each file (its first line, the header, is
// passed over).
#include "rowsheaf.h"
#include "runend.h"

int main() { return util::run_program(rowsheaf::program_body); }
