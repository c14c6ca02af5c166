// The same in plain C++17: the lambda captures a variable copied from the binding. The check must
// pass it.
#include <map>
#include <string>

int Total(const std::map<std::string, int>& counts)
{
    int total = 0;
    for (const auto& [name, count] : counts) {
        const int value = count + int(name.size());
        const auto add = [&total, value] { total += value; };
        add();
    }
    return total;
}
