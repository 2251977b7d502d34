// trackscribe's line data file: the first byte is the number of data columns
// (0 to 20, as the column-count question lets through), the next three bytes
// the kind of each column (a bit each), the rest the file. The header and the
// segment records are read by the program's reader and written by its VTK
// writer to /dev/null, so that every value read also goes through the forms.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linedata.h"
#include "vtkfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int ndata = data[0] % (trackscribe::MAXDAT + 1);
    const std::uint32_t kinds = data[1] | (data[2] << 8) | (data[3] << 16);
    const std::string& path = fuzz_support::write_input(data + 4, size - 4);
    fuzz_support::run_guarded([&] {
        if (!util::open_unit(10, path, util::Access::read, util::Form::formatted)) return;
        const std::string name = "lines.dat";
        trackscribe::read_header(10, name, ndata);
        std::vector<trackscribe::DataColumn> columns(static_cast<std::size_t>(ndata));
        for (int i = 0; i < ndata; ++i) {
            columns[i].name = util::field(trackscribe::header_word(i), trackscribe::column_name_length);
            columns[i].kind = (kinds >> i) & 1 ? trackscribe::ColumnKind::integer : trackscribe::ColumnKind::real;
        }
        const std::vector<trackscribe::Segment> segments = trackscribe::read_segments(10, name, columns);
        util::close_unit(10);
        if (!util::open_unit(11, "/dev/null", util::Access::write, util::Form::formatted)) return;
        trackscribe::write_vtk_file(11, segments, columns);
    });
    return 0;
}
