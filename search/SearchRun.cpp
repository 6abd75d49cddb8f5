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
    const SearchRequest searched = AsSearched(request);
    return !searched.findText.empty() && !searched.folder.empty() && !searched.pattern.empty();
}

bool RunSearch(const SearchRequest& request, RowSink& sink, const SearchSettings& settings)
{
    const SearchRequest searched = AsSearched(request);
    if (!IsSearchable(searched))
        return false;

    CFileCollector collector;
    collector.Collect(searched.folder, searched.pattern);

    // On the heap, as every buffer of a search: the caller's stack may be a few KiB.
    const auto searcher = std::make_unique<CFileSearcher>(searched, settings, settings.stop);
    for (std::size_t i = 0; i < collector.m_arrFiles.size(); ++i) {
        if (settings.stop != nullptr && settings.stop->load())
            break;
        searcher->Search(collector.m_arrFiles[i], collector.m_arrNotRegular[i], sink, false, {});
    }
    return true;
}

}  // namespace pelkin
