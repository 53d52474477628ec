#include "EngineCalls.h"
#include "EngineServerProbes.h"
#include "SideConnection.h"
#include "TestFiles.h"

using namespace quillon;

class tst_EngineServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speaksTheWireFormat();
    void unreadableFramesCloseOnlyTheirConnection();
    void refusesASecondDaemonAndReplacesADeadOne();
    void anotherUserCannotStopImpersonateOrRead();
    void keepsItsFilesPrivate();
    void survivesAFloodOfConnections();
    void boundsWhatOneClientCosts();
    void tellsTheUserWhyItCannotStart();
    void keepsPasswordsInTheDesktopKeyring();
    void listensAgainAfterAFailedAccept();
};

void tst_EngineServer::speaksTheWireFormat()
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

    const QCborMap search{{QStringLiteral("guid"), QStringLiteral("g")},
                          {QStringLiteral("keywords"), QStringLiteral("k")}};
    listener.write(requestFrame(1, QStringLiteral("BagToText"), {search}));
    QCborMap reply = readFrame(listener, listenerFrames);
    QCOMPARE(reply.value(QStringLiteral("re")).toInteger(), 1);
    QVERIFY(reply.value(QStringLiteral("ok")).toString().startsWith(QStringLiteral("search")));

    listener.write(requestFrame(2, QStringLiteral("NoSuchOperation"), {}));
    reply = readFrame(listener, listenerFrames);
    QCOMPARE(reply.value(QStringLiteral("re")).toInteger(), 2);
    QVERIFY(!reply.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY(!reply.contains(QStringLiteral("ok")));

    listener.write(requestFrame(3, QStringLiteral("Connect"), {QStringLiteral("CONFIGCONSUMER"), 41}));
    QVERIFY(readFrame(listener, listenerFrames).value(QStringLiteral("ok")).isNull());

    const QCborMap add{{QStringLiteral("REQUEST"), QStringLiteral("ADD")},
                       {QStringLiteral("CLASS"), QStringLiteral("NEWS")},
                       {QStringLiteral("TITLE"), QStringLiteral("Wire")},
                       {QStringLiteral("URL"), QStringLiteral("http://127.0.0.1:9/wire")}};
    adder.write(requestFrame(1, QStringLiteral("SubmitRequest"), {add, 0}));
    QCOMPARE(readFrame(adder, adderFrames).value(QStringLiteral("re")).toInteger(), 1);
    const QCborMap message = readFrame(listener, listenerFrames);
    QCOMPARE(message.value(QStringLiteral("msg")).toInteger(), 41);
    const QCborMap bag = message.value(QStringLiteral("bag")).toMap();
    QCOMPARE(bag.value(QStringLiteral("MESSAGE")).toString(), QStringLiteral("SubscriptionAdded"));
    QCOMPARE(bag.value(QStringLiteral("Result")).toMap().value(QStringLiteral("TITLE")).toString(),
             QStringLiteral("Wire"));
}

void tst_EngineServer::unreadableFramesCloseOnlyTheirConnection()
{
    DaemonProcess daemon;
    QVERIFY2(daemon.start(), qPrintable(daemon.errorText()));
    auto client = daemon.newClient();
    client->Connect(QStringLiteral("CONFIGCONSUMER"), nullptr);

    QVERIFY(isClosedAfter(daemon.socketName(), framed("\xff\x00garbage")));
    QVERIFY(isClosedAfter(daemon.socketName(), QByteArray("\x7f\xff\xff\xff", 4)));
    const QCborMap noOperation{{QStringLiteral("id"), 1}, {QStringLiteral("args"), QCborArray()}};
    QVERIFY(isClosedAfter(daemon.socketName(), framed(QCborValue(noOperation).toCbor())));

    client->Log(QStringLiteral("still here"), 1);
    const Handle items = client->ListConsumerItems(QStringLiteral("*"), QStringLiteral("NEWS"));
    client->ReleaseHandle(items);
    QCOMPARE(daemon.stop(), 0);
}

void tst_EngineServer::refusesASecondDaemonAndReplacesADeadOne()
{
    DaemonProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorText()));

    DaemonProcess second(first.socketName());
    second.process().setProcessChannelMode(QProcess::MergedChannels);
    QVERIFY(!second.start());
    QCOMPARE(second.process().exitCode(), 3);
    QVERIFY2(second.errorText().contains(QStringLiteral("already")), qPrintable(second.errorText()));

    first.newClient()->Log(QStringLiteral("first still serves"), 1);
    // A daemon that dies leaves its socket file and lock behind.
    first.process().kill();
    QVERIFY(first.process().waitForFinished(5000));

    DaemonProcess third(first.socketName());
    QVERIFY2(third.start(), qPrintable(third.errorText()));
    auto again = third.newClient();
    again->Log(QStringLiteral("third serves"), 1);
    QCOMPARE(third.stop(), 0);
}

void tst_EngineServer::anotherUserCannotStopImpersonateOrRead()
{
#ifndef Q_OS_UNIX
    QSKIP("local sockets are files with owners only on Unix");
#else
    if (::geteuid() != 0)
        QSKIP("needs root to create and become a second user (CI runs as root)");
    const char *probeUser = "quillonprobe";
    if (!::getpwnam(probeUser))
        QProcess::execute(QStringLiteral("useradd"),
                          {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                           QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                           QString::fromLatin1(probeUser)});
    const passwd *other = ::getpwnam(probeUser);
    if (!other || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("no second user or no setpriv on this machine");
    const uid_t uid = other->pw_uid;
    const gid_t gid = other->pw_gid;
    // The probe must be able to run this very program.
    for (QString folder = QCoreApplication::applicationDirPath(); folder != QStringLiteral("/");
         folder = QFileInfo(folder).path()) {
        if ((modeOf(folder) & 0001) == 0)
            QSKIP("the test program's folder is closed to other users");
    }

    // The usual place: the other user can neither reach, take nor read anything.
    DaemonProcess engine;
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    QCOMPARE(probeAs(uid, gid, QStringLiteral("connect"), engine.socketName()), QByteArray("unreachable"));
    QCOMPARE(probeAs(uid, gid, QStringLiteral("listen"), engine.socketName()), QByteArray("cannot listen"));
    QCOMPARE(probeAs(uid, gid, QStringLiteral("read"), engine.dataDir() + QStringLiteral("/engine.sqlite")),
             QByteArray("denied"));

    // A name in a shared folder: both ends check who is on the other side.
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    DaemonProcess sharedEngine(shared.filePath(QStringLiteral("engine.sock")));
    QVERIFY2(sharedEngine.start(), qPrintable(sharedEngine.errorText()));
    QCOMPARE(probeAs(uid, gid, QStringLiteral("connect"), sharedEngine.socketName()),
             QByteArray("unreachable"));
    // Even with the socket file opened to all, the engine serves no stranger.
    QVERIFY(::chmod(QFile::encodeName(sharedEngine.socketName()).constData(), 0777) == 0);
    QCOMPARE(probeAs(uid, gid, QStringLiteral("connect"), sharedEngine.socketName()), QByteArray("refused"));

    QProcess squatter;
    const QString squatted = shared.filePath(QStringLiteral("squat.sock"));
    QCOMPARE(probeAs(uid, gid, QStringLiteral("listen"), squatted, &squatter), QByteArray("listening"));
    try {
        (void)SocketLink::open(squatted);
        QFAIL("connected to another user's program");
    } catch (const EngineError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("another user")), qPrintable(e.message()));
    }
    DaemonProcess misled(squatted);
    misled.process().setProcessChannelMode(QProcess::MergedChannels);
    QVERIFY(!misled.start());
    QVERIFY2(misled.errorText().contains(QStringLiteral("another user")), qPrintable(misled.errorText()));
    squatter.kill();
    squatter.waitForFinished(5000);

    // The other user's engine keeps serving its own user.
    engine.newClient()->Log(QStringLiteral("still ours"), 1);
    QCOMPARE(engine.stop(), 0);
#endif
}

void tst_EngineServer::keepsItsFilesPrivate()
{
#ifndef Q_OS_UNIX
    QSKIP("file modes are a Unix matter");
#else
    DaemonProcess engine;
    // What an earlier version left open is tightened at start.
    const QString data = engine.dataDir();
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
    QVERIFY(TestFiles::write(data + QStringLiteral("/engine.log"), {}));
    QVERIFY(QFile::setPermissions(data + QStringLiteral("/engine.log"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    auto client = engine.newClient();
    const Handle bag = client->NewBag();
    client->SetStringValue(bag, QStringLiteral("password"), QStringLiteral("secret"));
    client->SetSettings(QStringLiteral("ENGINE"), QStringLiteral("OnlineSync"), bag);
    client->ReleaseHandle(bag);
    client->Log(QStringLiteral("written"), 1);

    QCOMPARE(modeOf(data), 0700);
    for (const QString &file : {QStringLiteral("engine.sqlite"), QStringLiteral("engine.sqlite-wal"),
                                QStringLiteral("engine.log")}) {
        QVERIFY2(modeOf(data + u'/' + file) == 0600 || modeOf(data + u'/' + file) == -1, qPrintable(file));
    }
    QCOMPARE(modeOf(data + QStringLiteral("/engine.sqlite")), 0600);
    QVERIFY(PrivateFiles::isPrivateFolder(QFileInfo(engine.socketName()).path()));
    QCOMPARE(engine.stop(), 0);
#endif
}

void tst_EngineServer::survivesAFloodOfConnections()
{
#ifndef Q_OS_UNIX
    QSKIP("raw local connections are a Unix matter here");
#else
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 1300)
        QSKIP("the open-file limit does not allow 1,100 connections in the test");
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    DaemonProcess engine;
    engine.process().setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_ENGINE_MAX_CONNECTIONS"), QStringLiteral("1000"));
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
                engine.newClient()->Log(QStringLiteral("served after the flood"), 1);
                return true;
            } catch (const EngineError &) {
                return false;
            }
        }(),
        15000);
    QCOMPARE(engine.stop(), 0);
#endif
}

void tst_EngineServer::boundsWhatOneClientCosts()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the daemon's memory from /proc");
#else
    // Stated bound: a client that never reads, or one frame of 4 million empty lists, leaves
    // the daemon under 150 MiB resident.
    constexpr qint64 kBoundKiB = 150 * 1024;
    DaemonProcess engine;
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    const qint64 pid = engine.process().processId();

    // A subscription with a title of 1 MiB: every read of it is a large reply.
    auto client = engine.newClient();
    const Handle add = client->CreateItemRequest(QStringLiteral("NEWS"), QString(1024 * 1024, u'x'),
                                                 QStringLiteral("http://127.0.0.1:9/big"));
    client->SubmitRequest(add, nullptr);
    client->ReleaseHandle(add);
    qint32 id = 0;
    QTRY_VERIFY([&]() {
        const Handle all = client->ListConsumerItems(QStringLiteral("*"), QStringLiteral("NEWS"));
        id = client->ListCount(all) > 0 ? client->ListLong(all, 0) : 0;
        client->ReleaseHandle(all);
        return id > 0;
    }());

    QLocalSocket flooder;
    flooder.connectToServer(engine.socketName());
    QVERIFY(flooder.waitForConnected(2000));
    const QByteArray request = requestFrame(1, QStringLiteral("GetItemBag"), {QStringLiteral("NEWS"), id, 0});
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

    engine.newClient()->Log(QStringLiteral("still serving"), 1);
    QCOMPARE(engine.stop(), 0);
#endif
}

void tst_EngineServer::tellsTheUserWhyItCannotStart()
{
#ifndef QUILLON_TEST_DBUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("no dbus-daemon for a private session bus");
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    auto connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("notifications"));
    FakeNotifications notifications;
    QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                      QDBusConnection::ExportAllSlots));
    const QProcessEnvironment env = bus.environment();

    // A damaged database is kept aside untouched, and said so.
    DaemonProcess damaged;
    const QByteArray garbage = QByteArray("not a database at all\n").repeated(200);
    QVERIFY(TestFiles::write(damaged.dataDir() + QStringLiteral("/engine.sqlite"), garbage));
    damaged.process().setProcessEnvironment(env);
    damaged.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(!damaged.start());
    QCOMPARE(damaged.process().exitCode(), 2);
    QTRY_COMPARE(notifications.shown.size(), 1);
    QVERIFY2(notifications.shown.at(0).contains(QStringLiteral("is damaged")),
             qPrintable(notifications.shown.at(0)));
    const QStringList aside = QDir(damaged.dataDir()).entryList({QStringLiteral("engine.sqlite.damaged-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(TestFiles::read(damaged.dataDir() + u'/' + aside.at(0)), garbage);

    // A data folder that cannot be made.
    QTemporaryDir dir;
    QVERIFY(TestFiles::write(dir.filePath(QStringLiteral("file")), {}));
    QProcess engine;
    engine.setProcessEnvironment(env);
    engine.start(DaemonProcess::executable(),
                 {QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("file/data")),
                  QStringLiteral("--socket"), DaemonProcess::freshSocketName()});
    QVERIFY(engine.waitForFinished(15000));
    QCOMPARE(engine.exitCode(), 2);
    QTRY_COMPARE(notifications.shown.size(), 2);
    QVERIFY2(notifications.shown.at(1).contains(QStringLiteral("cannot open its database")),
             qPrintable(notifications.shown.at(1)));
#endif
}

void tst_EngineServer::keepsPasswordsInTheDesktopKeyring()
{
#ifndef QUILLON_TEST_DBUS
    QSKIP("built without Qt's D-Bus module");
#else
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        QSKIP("no dbus-daemon and gnome-keyring-daemon for a keyring on a private session bus");
    PrivateSessionBus bus;
    QVERIFY(bus.start());
    QTemporaryDir keyringHome;
    QProcessEnvironment env = bus.environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), keyringHome.path());
    env.insert(QStringLiteral("QUILLON_ENGINE_SECRETS"), QStringLiteral("desktop"));
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    QVERIFY(keyring.waitForStarted(5000));
    keyring.write("test keyring password");
    keyring.closeWriteChannel();
    auto connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("keyring"));
    QTRY_VERIFY_WITH_TIMEOUT(
        connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 10000);

    DaemonProcess engine;
    engine.process().setProcessEnvironment(env);
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    // A login inside the address becomes USER/PASSWORD, and both passwords leave the database.
    QVERIFY(EngineCalls::AddSubscription(*engine.newClient(), "Locked",
                                         "http://ann:feed-secret@127.0.0.1:9/locked") > 0);
    engine.newClient()->SetSyncSettings(1, QStringLiteral("sync.example"), QStringLiteral("ann"),
                                        QStringLiteral("sync-secret"), 3600);
    SideConnection side(engine.dataDir() + QStringLiteral("/engine.sqlite"));
    const QString stored = QStringLiteral("SELECT %1 FROM (SELECT password AS p FROM subscriptions UNION ALL"
                                          " SELECT value FROM settings WHERE key = 'SyncPassword')");
    QTRY_COMPARE_WITH_TIMEOUT(side.number(stored.arg("SUM(p LIKE '%secret%')")), 0, 10000);
    QCOMPARE(side.number(stored.arg("COUNT(*)")), 2);

    // Read back from the keyring, before and after a restart.
    for (int run = 0; run < 2; ++run) {
        auto client = engine.newClient();
        const Handle bag = client->GetItemBag(QStringLiteral("NEWS"), 1, 0);
        QCOMPARE(client->GetStringValue(bag, QStringLiteral("URL")),
                 QStringLiteral("http://127.0.0.1:9/locked"));
        QCOMPARE(client->GetStringValue(bag, QStringLiteral("USER")), QStringLiteral("ann"));
        QCOMPARE(client->GetStringValue(bag, QStringLiteral("PASSWORD")), QStringLiteral("feed-secret"));
        const Handle sync = client->GetSyncSettings();
        QCOMPARE(client->GetStringValue(sync, QStringLiteral("SyncPassword")), QStringLiteral("sync-secret"));
        client->ReleaseHandle(bag);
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
#ifndef Q_OS_LINUX
    QSKIP("counts the daemon's handles in /proc");
#else
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        QSKIP("no prlimit to take the daemon's handles away");
    DaemonProcess engine;
    engine.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY2(engine.start(), qPrintable(engine.errorText()));
    const QString pid = QString::number(engine.process().processId());
    const QString socket = EngineSocketPath(engine.socketName());
    const auto limitHandles = [&pid](int count) {
        return QProcess::execute(QStringLiteral("prlimit"), {QStringLiteral("--pid"), pid,
                                                             QStringLiteral("--nofile=%1:").arg(count)}) == 0;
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
    engine.newClient()->Log(QStringLiteral("served after listening again"), 1); // throws when not served
    QCOMPARE(engine.stop(), 0);
#endif
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet("QUILLON_PROBE"))
        return probeMain(qEnvironmentVariable("QUILLON_PROBE"), qEnvironmentVariable("QUILLON_PROBE_PATH"));
#endif
    tst_EngineServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_EngineServer.moc"
