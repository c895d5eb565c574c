/*
 * Draws and writes a treemap image without needing a window: it makes sure a QGuiApplication
 * exists, then turns the request into drawing options.
 */
#include "gui/treemap_image_job.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "engine/diagnostic_log.h"
#include "treemap/draw_treemap.h"

namespace plenova {

std::u16string SaveRequestedTreemapImage(const TTreemapImageRequest& request) {
    // Qt's own notices go to the diagnostic log, not into the job's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        WriteLogLine("Qt: " + message.toStdString());
    });
    // Declared outside the block so that it outlives the drawing; it stays empty when the process
    // already has an application.
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        // Qt picks its platform while the application is constructed, so the variable must be set
        // before that.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt refers to argc and argv for as long as the application lives, hence static.
        static int argc = 1;
        static char name[] = "plenova";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    TShading shading;
    shading.GradientEnabled = request.gradient;
    TTreemapOptions options;
    options.Width = request.width;
    options.Height = request.height;
    options.Gray = request.gray;
    options.ShowFreeSpace = request.freeSpace;
    options.ShowAllocated = request.showAllocated;
    options.ShowNames = request.showNames;
    options.Format = request.format;
    options.Capacity = request.capacity;
    return SaveTreemapImage(request.fileName, request.localStart, request.input, request.colours,
                            shading, options);
}

}  // namespace plenova
