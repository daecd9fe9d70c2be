#include "platform/linux/capture/parallel_converter.h"

#include <future>
#include <memory>
#include <vector>

namespace pavo {
namespace {

/// Fewer are converted sooner than a thread wakes up.
constexpr int fewestPixelsInBand = 400'000;

}  // namespace

void ParallelConverter::convert(const std::uint8_t* screenPixels, Rows rows, Picture& picture) {
    const int bandHeight = ((rows.bottom - rows.top) / static_cast<int>(helpers_.size() + 1)) & ~1;
    std::vector<std::future<void>> bands;
    if (bandHeight * picture.size().width >= fewestPixelsInBand) {
        for (SerialQueue& helper : helpers_) {
            const Rows band{rows.top, rows.top + bandHeight};
            const auto job = std::make_shared<std::packaged_task<void()>>(
                [=, &picture] { convertToPicture(screenPixels, band, picture); });
            bands.push_back(job->get_future());
            helper.post([job] { (*job)(); });
            rows.top = band.bottom;
        }
    }
    convertToPicture(screenPixels, rows, picture);
    for (const auto& band : bands) band.wait();
}

}  // namespace pavo
