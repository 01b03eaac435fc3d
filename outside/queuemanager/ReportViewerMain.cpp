// zrv-reportviewer: the queue manager's viewer on its own.
//   zrv-reportviewer FILE.pdf        shows a report file
//   zrv-reportviewer --job J J8 USER shows the stored output of a job, as OpenReport does
#include "TQueueManagerC.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zrv::TQueueManagerC manager;
    int result = 2;
    if (argc == 2) {
        result = manager.ShowFile(argv[1]);
    } else if (argc == 5 && std::strcmp(argv[1], "--job") == 0) {
        result = manager.OpenReport(zrv::Variant::ArrayOf(
            { zrv::Variant::ArrayOf({ zrv::Variant(argv[2]), zrv::Variant(argv[3]),
                  zrv::Variant(argv[4]), zrv::Variant("ZRV") }),
                zrv::Variant(argv[4]), zrv::Variant(true) }));
    } else {
        std::fprintf(stderr, "usage: zrv-reportviewer FILE.pdf | --job J J8 USER\n");
        return 2;
    }
    if (result != 0) {
        std::fprintf(stderr, "zrv-reportviewer: %s\n", manager.LastError().c_str());
        return result;
    }
    return app.exec();
}
