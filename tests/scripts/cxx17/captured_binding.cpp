// A lambda that captures a structured binding: C++20, which gcc takes in C++17 mode and clang
// refuses. The check must fail on it.
#include <map>
#include <string>

int Total(const std::map<std::string, int>& counts)
{
    int total = 0;
    for (const auto& [name, count] : counts) {
        const auto add = [&] { total += count + int(name.size()); };
        add();
    }
    return total;
}
