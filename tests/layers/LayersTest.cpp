// The source tree keeps its layers: platform/ stands in for the operating system and knows
// nothing of the protocol, packet/ builds on platform/, linkwork/ on both, and the programs on
// all of them. A lower layer that includes a header of an upper one would tie the stand-ins to the
// protocol, so every #include "..." is checked against the folder its header lives in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kLayers = {"platform", "packet", "linkwork", "client", "imageeditor",
                                          "tools"};

int LayerRank(const std::string& top)
{
    for (size_t i = 0; i < kLayers.size(); ++i)
        if (kLayers[i] == top)
            return static_cast<int>(i < 3 ? i : 3);
    return -1;
}

bool IsSource(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp";
}

} // namespace

TEST(Layers, NoLowerLayerIncludesAnUpperOne)
{
    const fs::path root(TOVIFAX_SOURCE_DIR);
    // Header name -> the lowest layer that has a header of that name.
    std::map<std::string, int> headerLayer;
    std::vector<std::pair<fs::path, int>> sources;
    for (const std::string& top : kLayers) {
        if (!fs::is_directory(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !IsSource(entry.path()))
                continue;
            const int rank = LayerRank(top);
            sources.emplace_back(entry.path(), rank);
            if (entry.path().extension() == ".h") {
                auto [it, fresh] = headerLayer.emplace(entry.path().filename().string(), rank);
                if (!fresh && rank < it->second)
                    it->second = rank;
            }
        }
    }
    ASSERT_FALSE(sources.empty());

    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const auto& [path, rank] : sources) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch match;
            if (!std::regex_search(line, match, include))
                continue;
            const auto it = headerLayer.find(fs::path(match[1].str()).filename().string());
            if (it == headerLayer.end())
                continue;
            EXPECT_LE(it->second, rank) << fs::relative(path, root).string() << " includes "
                                        << match[1].str() << " of an upper layer";
        }
    }
}
