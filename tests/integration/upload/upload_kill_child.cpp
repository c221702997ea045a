// The child of the kill test: uploads the photos named on its command line into the group, or
// resumes the stored queue of an earlier run, and prints "DONE" when every item has ended. The
// parent kills it at random moments.
#include "upload_support.h"

#include "services/storage_service.h"
#include "services/upload_service.h"

#include <QGuiApplication>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

bool allEnded(const UploadService &engine)
{
    const auto items = engine.getAllItems();
    return std::all_of(items.begin(), items.end(),
                       [](const auto &item) { return item.status.isTerminal(); });
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    StorageService::init(args.at(0));
    upload_test::signInGateway();
    if (!SupabaseService::instance().isLoggedIn())
        return 3;
    const QString group = args.at(1);

    auto &engine = UploadService::instance();
    QObject::connect(&engine, &UploadService::statusStream, &app, [&engine] {
        if (!engine.isUploading() && engine.activeCount() == 0 && allEnded(engine)) {
            StorageService::flush();
            say("DONE");
            QCoreApplication::exit(0);
        }
    });
    if (engine.loadFromStorage()) {
        engine.resumeFromStorage();
    } else if (args.size() > 2) {
        auto starting = engine.startUploads(group, args.mid(2));
        testing::awaitBlocking(std::move(starting));
        say("QUEUED");
    } else {
        say("DONE");
        return 0;
    }
    return app.exec();
}
