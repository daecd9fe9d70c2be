#pragma once

#include <mutex>

#include <x265.h>

namespace pavo {

/// Opens and closes x265's encoders, and bounds what the library keeps beside them.
///
/// For each quantiser that a frame has used, x265 keeps a table of motion costs of half a megabyte
/// for the whole process. Only `x265_cleanup` frees them, and only while no encoder is open. So the
/// first encoder to open comes with the tables of every quantiser that `RateControl` chooses, and
/// the last to close takes them along: what the host holds then depends on whether x265 is in use,
/// not on which quantisers the screens have happened to need so far. Thread-safe.
class X265Library {
public:
    /// The process's own, as the library's state is.
    static X265Library& shared();

    /// Nothing when x265 refuses.
    x265_encoder* open(x265_param& parameters);

    void close(x265_encoder* encoder);

private:
    X265Library() = default;

    static void makeCostTables(const x265_param& like);

    std::mutex mutex_;
    int openCount_ = 0;
};

}  // namespace pavo
