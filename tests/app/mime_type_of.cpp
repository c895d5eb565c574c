// Prints the MIME type Qt gives each file name by its name alone: a
// process of its own, so it reads the MIME database as it is on disk now.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", qPrintable(database
                                           .mimeTypeForFile(QString::fromLocal8Bit(argv[i]),
                                                            QMimeDatabase::MatchExtension)
                                           .name()));
    return 0;
}
