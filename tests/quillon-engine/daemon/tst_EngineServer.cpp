#include "EngineCalls.h"
#include "EngineServerProbes.h"
#include "SideConnection.h"
#include "TestFiles.h"
#include "TestRows.h"

#include <QElapsedTimer>

using namespace quillon;

class tst_EngineServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speaksTheWireFormatAndDropsOnlyUnreadableConnections();
    void answersTooWideOrDeepStillArrive_data();
    void answersTooWideOrDeepStillArrive();
    void keepsItsFilesPrivateAndItsPlaceToItself();
    void anotherUserCannotStopImpersonateOrRead();
    void survivesAFloodOfConnections();
    void boundsWhatOneClientCosts();
    void tellsTheUserWhyItCannotStart();
    void keepsPasswordsInTheDesktopKeyring();
    void listensAgainAfterAFailedAccept();
};

void tst_EngineServer::speaksTheWireFormatAndDropsOnlyUnreadableConnections()
{
    DaemonProcess daemon;
    QVERIFY2(daemon.start(), qPrintable(daemon.errorText()));
    QLocalSocket listener;
    QLocalSocket adder;
    FrameReader listenerFrames;
    FrameReader adderFrames;
    listener.connectToServer(daemon.socketName());
    adder.connectToServer(daemon.socketName());
    QVERIFY(listener.waitForConnected(2000) && adder.waitForConnected(2000));

    const QCborMap search{{"guid", "g"}, {"keywords", "k"}};
    listener.write(requestFrame(1, "BagToText", {search}));
    QCborMap reply = readFrame(listener, listenerFrames);
    QCOMPARE(reply.value("re").toInteger(), 1);
    QVERIFY(reply.value("ok").toString().startsWith("search"));

    listener.write(requestFrame(2, "NoSuchOperation", {}));
    reply = readFrame(listener, listenerFrames);
    QCOMPARE(reply.value("re").toInteger(), 2);
    QVERIFY(!reply.value("error").toString().isEmpty());
    QVERIFY(!reply.contains(QStringLiteral("ok")));

    listener.write(requestFrame(3, "Connect", {"CONFIGCONSUMER", 41}));
    QVERIFY(readFrame(listener, listenerFrames).value("ok").isNull());

    const QCborMap add{
        {"REQUEST", "ADD"}, {"CLASS", "NEWS"}, {"TITLE", "Wire"}, {"URL", "http://127.0.0.1:9/wire"}};
    adder.write(requestFrame(1, "SubmitRequest", {add, 0}));
    QCOMPARE(readFrame(adder, adderFrames).value("re").toInteger(), 1);
    const QCborMap message = readFrame(listener, listenerFrames);
    QCOMPARE(message.value("msg").toInteger(), 41);
    const QCborMap bag = message.value("bag").toMap();
    QCOMPARE(bag.value("MESSAGE").toString(), "SubscriptionAdded");
    QCOMPARE(bag.value("Result").toMap().value("TITLE").toString(), "Wire");

    // Frames that cannot be read close their own connection and no other.
    auto client = daemon.newClient();
    client->Connect("CONFIGCONSUMER", nullptr);
    QVERIFY(isClosedAfter(daemon.socketName(), framed("\xff\x00garbage")));
    QVERIFY(isClosedAfter(daemon.socketName(), QByteArray("\x7f\xff\xff\xff", 4)));
    const QCborMap noOperation{{"id", 1}, {"args", QCborArray()}};
    QVERIFY(isClosedAfter(daemon.socketName(), framed(QCborValue(noOperation).toCbor())));

    client->Log("still here", 1); // throws when the connection was closed
    QCOMPARE(daemon.stop(), 0);
}

// Answers the wire cannot carry in one frame, or that nest deep, still reach the caller: whole,
// or as a failure that says why; never silence.
void tst_EngineServer::answersTooWideOrDeepStillArrive_data()
{
    QTest::addColumn<int>("levels");   // outlines nested so deep
    QTest::addColumn<int>("outlines"); // beside each other, with addresses under a long folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    row("1,000 levels", 1000, 1, "OPMLResult", QString());
    row("1,001 levels", 1001, 1, "OPMLResult", "deeper than 1000 levels");
    row("wider than a frame", 1, 7000, "RequestFailed", "larger than the limit");
}

void tst_EngineServer::answersTooWideOrDeepStillArrive()
{
    QFETCH(int, levels);
    QFETCH(int, outlines);
    QFETCH(QString, message);
    QFETCH(QString, error);
    // Relative addresses come back resolved against the list's own long path: a list of a few
    // hundred kilobytes makes an answer of over 64 MiB.
    QTemporaryDir dir;
    QString folder = dir.path();
    for (int i = 0; i < 14; ++i)
        folder += u'/' + QString(250, u'd');
    QByteArray opml = "<opml><body>" + QByteArray("<outline text=\"x\">").repeated(levels - 1);
    opml += QByteArray("<outline xmlUrl=\"a\" htmlUrl=\"b\" url=\"c\"/>").repeated(outlines);
    opml += QByteArray("</outline>").repeated(levels - 1) + "</body></opml>";
    QVERIFY(TestFiles::write(folder + "/list.opml", opml));

    DaemonProcess daemon;
    QVERIFY2(daemon.start(), qPrintable(daemon.errorText()));
    const SubscribeClientPtr client = daemon.newClient();
    const Handle request = client->NewBag();
    client->SetStringValue(request, "REQUEST", "FETCHOPML");
    client->SetStringValue(request, "URL", QUrl::fromLocalFile(folder + "/list.opml").toString());
    auto answer = std::make_shared<CopyingCallback>(*client);
    QElapsedTimer clock;
    clock.start();
    client->SubmitRequest(request, answer);
    client->ReleaseHandle(request);
    QTRY_VERIFY_WITH_TIMEOUT(!answer->received.isEmpty(), 60000);
    qInfo() << "answered in" << clock.elapsed() << "ms";
    const BagPtr received = answer->received.first();
    QCOMPARE(received->text("MESSAGE"), message);
    const BagPtr result = received->bag("Result");
    const QString errorText = result ? result->text("ERROR") : received->text("ERROR");
    QVERIFY2(error.isEmpty() ? !errorText.contains(' ') : errorText.contains(error), qPrintable(errorText));
    if (message == "OPMLResult") {
        int depth = 1;
        for (BagPtr outline = std::get<BagPtr>(result->list("SubscriptionList")->at(0));
             outline->list("children"); ++depth)
            outline = std::get<BagPtr>(outline->list("children")->at(0));
        QCOMPARE(depth, 1000);
    }
    QCOMPARE(client->LiveHandleCount(), 0);
}

void tst_EngineServer::keepsItsFilesPrivateAndItsPlaceToItself()
{
    DaemonProcess first;
    // What an earlier version left open is tightened at start.
    const QString data = first.dataDir();
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
    QVERIFY(TestFiles::write(data + "/engine.log", {}));
    QVERIFY(QFile::setPermissions(data + "/engine.log",
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY2(first.start(), qPrintable(first.errorText()));
    first.newClient()->SetSyncSettings(1, "sync.example", "ann", "secret", 3600);
    QCOMPARE(modeOf(data), 0700);
    for (const char *file : {"engine.sqlite", "engine.sqlite-wal", "engine.log"})
        QVERIFY2(modeOf(data + u'/' + file) == 0600 || modeOf(data + u'/' + file) == -1, file);
    QCOMPARE(modeOf(data + "/engine.sqlite"), 0600);
    QVERIFY(PrivateFiles::isPrivateFolder(QFileInfo(first.socketName()).path()));

    DaemonProcess second(first.socketName());
    second.process().setProcessChannelMode(QProcess::MergedChannels);
    QVERIFY(!second.start());
    QCOMPARE(second.process().exitCode(), 3);
    QVERIFY2(second.errorText().contains("already"), qPrintable(second.errorText()));

    first.newClient()->Log("first still serves", 1);
    // A daemon that dies leaves its socket file and lock behind.
    first.process().kill();
    QVERIFY(first.process().waitForFinished(5000));
    DaemonProcess third(first.socketName());
    QVERIFY2(third.start(), qPrintable(third.errorText()));
    third.newClient()->Log("third serves", 1);
    QCOMPARE(third.stop(), 0);
}

void tst_EngineServer::anotherUserCannotStopImpersonateOrRead()
{
    if (::geteuid() != 0)
        QSKIP("needs root to create and become a second user (CI runs as root)");
    const char *probeUser = "quillonprobe";
    if (!::getpwnam(probeUser))
        QProcess::execute("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                      QString::fromLatin1(probeUser)});
    const passwd *other = ::getpwnam(probeUser);
    if (!other || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("no second user or no setpriv on this machine");
    const uid_t uid = other->pw_uid;
    const gid_t gid = other->pw_gid;
    // The probe must be able to run this very program.
    for (QString folder = QCoreApplication::applicationDirPath(); folder != "/";
         folder = QFileInfo(folder).path()) {
        if ((modeOf(folder) & 0001) == 0)
            QSKIP("the test program's folder is closed to other users");
    }

    // The usual place: the other user can neither reach, take nor read anything.
    DaemonProcess engine;
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    QCOMPARE(probeAs(uid, gid, "connect", engine.socketName()), QByteArray("unreachable"));
    QCOMPARE(probeAs(uid, gid, "listen", engine.socketName()), QByteArray("cannot listen"));
    QCOMPARE(probeAs(uid, gid, "read", engine.dataDir() + "/engine.sqlite"), QByteArray("denied"));

    // A name in a shared folder: both ends check who is on the other side.
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    DaemonProcess sharedEngine(shared.filePath("engine.sock"));
    QVERIFY2(sharedEngine.start(), qPrintable(sharedEngine.errorText()));
    QCOMPARE(probeAs(uid, gid, "connect", sharedEngine.socketName()), QByteArray("unreachable"));
    // Even with the socket file opened to all, the engine serves no stranger.
    QVERIFY(::chmod(QFile::encodeName(sharedEngine.socketName()).constData(), 0777) == 0);
    QCOMPARE(probeAs(uid, gid, "connect", sharedEngine.socketName()), QByteArray("refused"));

    QProcess squatter;
    const QString squatted = shared.filePath("squat.sock");
    QCOMPARE(probeAs(uid, gid, "listen", squatted, &squatter), QByteArray("listening"));
    try {
        (void)SocketLink::open(squatted);
        QFAIL("connected to another user's program");
    } catch (const EngineError &e) {
        QVERIFY2(e.message().contains("another user"), qPrintable(e.message()));
    }
    DaemonProcess misled(squatted);
    misled.process().setProcessChannelMode(QProcess::MergedChannels);
    QVERIFY(!misled.start());
    QVERIFY2(misled.errorText().contains("another user"), qPrintable(misled.errorText()));
    squatter.kill();
    squatter.waitForFinished(5000);

    // The other user's engine keeps serving its own user.
    engine.newClient()->Log("still ours", 1);
    QCOMPARE(engine.stop(), 0);
}

void tst_EngineServer::survivesAFloodOfConnections()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1300)
        QSKIP("the open-file limit does not allow 1,100 connections in the test");
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    DaemonProcess engine;
    engine.process().setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLON_ENGINE_MAX_CONNECTIONS", "1000");
    engine.process().setProcessEnvironment(env);
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));

    QList<int> held;
    for (int i = 0; i < 1100; ++i) {
        const int fd = rawConnect(engine.socketName());
        if (fd >= 0)
            held.append(fd);
    }
    QVERIFY(held.size() > 1000);
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += engine.process().readAllStandardError()).contains("connection limit of 1000"), 15000);
    QCOMPARE(said.count("connection limit"), 1);
    for (const int fd : held)
        ::close(fd);

    // Served again as soon as the flood is gone, without a restart.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&engine]() {
            try {
                engine.newClient()->Log("served after the flood", 1);
                return true;
            } catch (const EngineError &) {
                return false;
            }
        }(),
        15000);
    QCOMPARE(engine.stop(), 0);
}

void tst_EngineServer::boundsWhatOneClientCosts()
{
    // Stated bound: a client that never reads, or one frame of 4 million empty lists, leaves
    // the daemon under 150 MiB resident.
    constexpr qint64 kBoundKiB = 150 * 1024;
    DaemonProcess engine;
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    const qint64 pid = engine.process().processId();

    // A subscription with a title of 1 MiB: every read of it is a large reply.
    const qint32 id = EngineCalls::AddSubscription(*engine.newClient(), QString(1024 * 1024, u'x'),
                                                   "http://127.0.0.1:9/big");
    QVERIFY(id > 0);

    QLocalSocket flooder;
    flooder.connectToServer(engine.socketName());
    QVERIFY(flooder.waitForConnected(2000));
    const QByteArray request = requestFrame(1, "GetItemBag", {"NEWS", id, 0});
    qint64 peak = 0;
    for (int i = 0; i < 500 && flooder.state() == QLocalSocket::ConnectedState; ++i) {
        flooder.write(request);
        flooder.waitForBytesWritten(100);
        if (i % 10 == 0)
            peak = qMax(peak, residentKiB(pid));
    }
    QTRY_COMPARE(flooder.state(), QLocalSocket::UnconnectedState);
    QVERIFY2(peak < kBoundKiB, qPrintable(QString::number(peak)));
    qInfo("daemon peak while flooded: %lld KiB", peak);

    // {"args": [4,000,000 empty arrays]}, written by hand as a client could.
    QByteArray count(4, Qt::Uninitialized);
    qToBigEndian(quint32(4'000'000), count.data());
    const QByteArray empties = QByteArray(1, char(0x9a)) + count + QByteArray(4'000'000, char(0x80));
    const QByteArray frame = framed(QByteArray(1, char(0xa1)) + QByteArray(1, char(0x64)) + "args" + empties);
    QVERIFY(isClosedAfter(engine.socketName(), frame));
    const qint64 afterEmpties = residentKiB(pid);
    QVERIFY2(afterEmpties < kBoundKiB, qPrintable(QString::number(afterEmpties)));
    qInfo("daemon after the frame of empty lists: %lld KiB", afterEmpties);

    engine.newClient()->Log("still serving", 1);
    QCOMPARE(engine.stop(), 0);
}

void tst_EngineServer::tellsTheUserWhyItCannotStart()
{
#ifndef QUILLON_TEST_DBUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        QSKIP("no dbus-daemon for a private session bus");
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    auto connection = QDBusConnection::connectToBus(bus.address(), "notifications");
    FakeNotifications notifications;
    QVERIFY(connection.registerService("org.freedesktop.Notifications"));
    QVERIFY(connection.registerObject("/org/freedesktop/Notifications", &notifications,
                                      QDBusConnection::ExportAllSlots));
    const QProcessEnvironment env = bus.environment();

    // A damaged database is kept aside untouched, and said so.
    DaemonProcess damaged;
    const QByteArray garbage = QByteArray("not a database at all\n").repeated(200);
    QVERIFY(TestFiles::write(damaged.dataDir() + "/engine.sqlite", garbage));
    damaged.process().setProcessEnvironment(env);
    damaged.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(!damaged.start());
    QCOMPARE(damaged.process().exitCode(), 2);
    QTRY_COMPARE(notifications.shown.size(), 1);
    QVERIFY2(notifications.shown.at(0).contains("is damaged"), qPrintable(notifications.shown.at(0)));
    const QStringList aside = QDir(damaged.dataDir()).entryList({"engine.sqlite.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(TestFiles::read(damaged.dataDir() + u'/' + aside.at(0)), garbage);

    // A data folder that cannot be made.
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.filePath("file"), {}));
    QProcess engine;
    engine.setProcessEnvironment(env);
    engine.start(DaemonProcess::executable(),
                 {"--data-dir", dir.filePath("file/data"), "--socket", DaemonProcess::freshSocketName()});
    QVERIFY(engine.waitForFinished(15000));
    QCOMPARE(engine.exitCode(), 2);
    QTRY_COMPARE(notifications.shown.size(), 2);
    QVERIFY2(notifications.shown.at(1).contains("cannot open its database"),
             qPrintable(notifications.shown.at(1)));
#endif
}

void tst_EngineServer::keepsPasswordsInTheDesktopKeyring()
{
#ifndef QUILLON_TEST_DBUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        QSKIP("no dbus-daemon and gnome-keyring-daemon for a keyring on a private session bus");
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    QTemporaryDir keyringHome;
    QProcessEnvironment env = bus.environment();
    env.insert("XDG_DATA_HOME", keyringHome.path());
    env.insert("QUILLON_ENGINE_SECRETS", "desktop");
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    QVERIFY(keyring.waitForStarted(5000));
    keyring.write("test keyring password");
    keyring.closeWriteChannel();
    auto connection = QDBusConnection::connectToBus(bus.address(), "keyring");
    QTRY_VERIFY_WITH_TIMEOUT(connection.interface()->isServiceRegistered("org.freedesktop.secrets"), 10000);

    DaemonProcess engine;
    engine.process().setProcessEnvironment(env);
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    // A login inside the address becomes USER/PASSWORD, and both passwords leave the database.
    QVERIFY(EngineCalls::AddSubscription(*engine.newClient(), "Locked",
                                         "http://ann:feed-secret@127.0.0.1:9/locked") > 0);
    engine.newClient()->SetSyncSettings(1, "sync.example", "ann", "sync-secret", 3600);
    SideConnection side(engine.dataDir() + "/engine.sqlite");
    const QString stored = QStringLiteral("SELECT %1 FROM (SELECT password AS p FROM subscriptions UNION ALL"
                                          " SELECT value FROM settings WHERE key = 'SyncPassword')");
    QTRY_COMPARE_WITH_TIMEOUT(side.number(stored.arg("SUM(p LIKE '%secret%')")), 0, 10000);
    QCOMPARE(side.number(stored.arg("COUNT(*)")), 2);

    // Read back from the keyring, before and after a restart.
    for (int run = 0; run < 2; ++run) {
        auto client = engine.newClient();
        QCOMPARE(EngineCalls::ItemTexts(*client, 1, {"URL", "USER", "PASSWORD"}),
                 QStringList({"http://127.0.0.1:9/locked", "ann", "feed-secret"}));
        const Handle sync = client->GetSyncSettings();
        QCOMPARE(client->GetStringValue(sync, "SyncPassword"), "sync-secret");
        client->ReleaseHandle(sync);
        client.reset();
        QCOMPARE(engine.stop(), 0);
        if (run == 0)
            QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    }
    keyring.kill();
    keyring.waitForFinished(5000);
#endif
}

void tst_EngineServer::listensAgainAfterAFailedAccept()
{
    if (QStandardPaths::findExecutable("prlimit").isEmpty())
        QSKIP("no prlimit to take the daemon's handles away");
    DaemonProcess engine;
    engine.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    const QString pid = QString::number(engine.process().processId());
    const QString socket = EngineSocketPath(engine.socketName());
    const auto limitHandles = [&pid](int count) {
        return QProcess::execute("prlimit", {"--pid", pid, QStringLiteral("--nofile=%1:").arg(count)}) == 0;
    };
    // No handle left for the next connection: Qt's listener gives up, and the daemon says so.
    // The socket file itself comes and goes with each retry, so only the daemon's word counts.
    QVERIFY(limitHandles(int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).count())));
    QList<int> held;
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((held.append(rawConnect(socket)),
                              (said += engine.process().readAllStandardError()).contains("listening again")),
                             20000);
    for (const int fd : held) {
        if (fd >= 0)
            ::close(fd);
    }

    QVERIFY(limitHandles(4096));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 5000);
    engine.newClient()->Log("served after listening again", 1); // throws when not served
    QCOMPARE(engine.stop(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUILLON_PROBE"))
        return probeMain(qEnvironmentVariable("QUILLON_PROBE"), qEnvironmentVariable("QUILLON_PROBE_PATH"));
    tst_EngineServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_EngineServer.moc"
