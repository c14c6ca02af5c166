// tovifax: the CUPS backend of the virtual fax printer "ToviPrinter".
#include "CFaxBackend.h"

#include <QCoreApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The job's arguments as CUPS gave them, before the application object sees any.
    const std::vector<std::string> arguments(argv, argv + argc);
    QCoreApplication app(argc, argv);
    CFaxBackend backend;
    return backend.Run(arguments);
}
