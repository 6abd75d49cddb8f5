#include "search/SearchRun.h"

#include <memory>

#include "search/FileCollector.h"
#include "search/FileSearcher.h"
#include "search/UpToNul.h"

namespace pelkin {

bool RunSearch(const SearchRequest& request, RowSink& sink)
{
    return RunSearch(request, sink, SearchSettings{});
}

SearchRequest AsSearched(const SearchRequest& request)
{
    SearchRequest searched = request;
    for (std::string* text : {&searched.findText, &searched.folder, &searched.pattern})
        text->resize(UpToNul(*text).size());
    return searched;
}

bool IsSearchable(const SearchRequest& request)
{
    // What AsSearched would leave of each text, without copying them.
    return !UpToNul(request.findText).empty() && !UpToNul(request.folder).empty() &&
           !UpToNul(request.pattern).empty();
}

bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings)
{
    const SearchRequest searched = AsSearched(request);
    if (!IsSearchable(searched))
        return false;

    CFileCollector collector;
    collector.Collect(searched.folder, searched.pattern);

    // On the heap, as every buffer of a search: the caller's stack may be a few KiB.
    const auto searcher = std::make_unique<FileSearcher>(searched, settings, settings.stop);
    // A read about to wait on the disk lets the sink pass on what it holds, as the
    // parallel run's Idle does.
    searcher->SetDiskWaitHook([&sink] { sink.Idle(); });
    std::size_t unlisted = 0;  // the next of the collector's unlisted folders
    const auto tellUnlisted = [&](std::size_t before) {
        for (; unlisted < collector.m_arrUnlisted.size() && collector.m_arrUnlisted[unlisted].before <= before; ++unlisted) {
            if (settings.tellUnlisted)
                sink.AddUnlistedFolder(collector.m_arrUnlisted[unlisted].path, collector.m_arrUnlisted[unlisted].error);
        }
    };
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        if (settings.stop != nullptr && settings.stop->load())
            return true;
        tellUnlisted(i);
        sink.Between();
        searcher->Search(collector.m_arrFiles[i], collector.m_arrNotRegular[i], sink, false, {});
    }
    if (settings.stop == nullptr || !settings.stop->load())
        tellUnlisted(collector.m_arrFiles.size());
    return true;
}

}  // namespace pelkin
