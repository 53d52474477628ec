#include "EngineDatabase.h"
#include "SecretKeyring.h"
#include "SecretVault.h"
#include "SettingsStore.h"
#include "SubscriptionStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace quillon;

namespace {

// A keyring whose writes wait until the test answers them. The vault owns it; the test keeps a
// pointer to read what was written and to answer.
class HeldKeyring : public SecretKeyring
{
public:
    bool read(const QString &, QByteArray *data, QString *error) override
    {
        *data = entry;
        *error = "locked";
        return !readFails;
    }
    void write(const QString &, const QByteArray &data, Written done) override
    {
        lastWrite = data;
        waiting.append(std::move(done));
    }

    QByteArray entry;
    bool readFails = false;
    QList<Written> waiting;
    QByteArray lastWrite;
};

} // namespace

class tst_SecretVault : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void movesAPasswordOnlyOnceTheKeyringHasIt();
    void aKeyringThatCannotBeReadChangesNothing();
};

void tst_SecretVault::movesAPasswordOnlyOnceTheKeyringHasIt()
{
    QTemporaryDir dir;
    EngineDatabase db(dir.filePath("engine.sqlite"));
    db.open();
    SubscriptionStore subscriptions(db);
    SettingsStore settings(db);
    PropertyBag add;
    add.setText("URL", "http://ann:first@127.0.0.1:9/f");
    const qint32 id = subscriptions.create(add, QDateTime::currentDateTimeUtc());
    settings.setValue("BLOG", "Main", "Password", "blog");
    settings.setValue("BLOG", "Main", "User", "ann");

    auto keyring = std::make_unique<HeldKeyring>();
    HeldKeyring *state = keyring.get();
    SecretVault vault(db, std::move(keyring));
    subscriptions.setVault(&vault);
    settings.setVault(&vault);
    QString error;
    QVERIFY(vault.load(&error));
    QTRY_COMPARE(state->waiting.size(), 1);
    const QJsonObject written = QJsonDocument::fromJson(state->lastWrite).object();
    QCOMPARE(written.value(SecretVault::subscriptionName(id)).toString(), "first");
    QCOMPARE(written.value("setting/blog/main/password").toString(), "blog");
    QCOMPARE(written.size(), 2); // "User" is no secret

    // The password changes while the keyring is still writing the old one: the new one stays
    // in the database until a write of its own confirms it.
    PropertyBag change;
    change.setText("PASSWORD", "second");
    subscriptions.update(id, change, QDateTime::currentDateTimeUtc());
    vault.changed();
    state->waiting.takeFirst()(true, QString());
    const auto column = [&db, id] {
        return db.select("SELECT password FROM subscriptions WHERE id = ?", {id}, "test")
            .first()
            .at(0)
            .toString();
    };
    QCOMPARE(column(), "second");
    // Moved, and found again whatever the case of its name.
    QCOMPARE(settings.value("blog", "MAIN", "password"), "blog");

    // A refusal leaves the password in the database, where it still works.
    QTRY_COMPARE(state->waiting.size(), 1);
    state->waiting.takeFirst()(false, "refused");
    QCOMPARE(column(), "second");
    QCOMPARE(subscriptions.fetchInfo(id)->password, "second");

    // Accepted the next time: only the marker stays, and the bag still shows the password.
    vault.changed();
    QTRY_COMPARE(state->waiting.size(), 1);
    state->waiting.takeFirst()(true, QString());
    QCOMPARE(column(), SecretVault::kMarker);
    QCOMPARE(subscriptions.itemBag(id)->text("PASSWORD"), "second");
    QCOMPARE(subscriptions.fetchInfo(id)->password, "second");

    // A removed subscription's password leaves the keyring too.
    QVERIFY(subscriptions.remove(id));
    vault.changed();
    QTRY_COMPARE(state->waiting.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(state->lastWrite).object().keys(),
             QStringList{"setting/blog/main/password"});
    state->waiting.takeFirst()(true, QString());
}

void tst_SecretVault::aKeyringThatCannotBeReadChangesNothing()
{
    QTemporaryDir dir;
    EngineDatabase db(dir.filePath("engine.sqlite"));
    db.open();
    SettingsStore settings(db);
    settings.setValue("ENGINE", "OnlineSync", "SyncPassword", "kept");
    std::vector<std::unique_ptr<SecretVault>> vaults;
    QList<HeldKeyring *> states;
    for (const QByteArray &entry : {QByteArray(), QByteArray("not json")}) {
        auto keyring = std::make_unique<HeldKeyring>();
        keyring->readFails = entry.isEmpty();
        keyring->entry = entry;
        states.append(keyring.get());
        vaults.push_back(std::make_unique<SecretVault>(db, std::move(keyring)));
        QString error;
        QVERIFY(!vaults.back()->load(&error));
        QVERIFY(!error.isEmpty());
        vaults.back()->changed();
    }
    // A readable vault changed after them sweeps after any sweep they might have started.
    auto keyring = std::make_unique<HeldKeyring>();
    HeldKeyring *witness = keyring.get();
    SecretVault readable(db, std::move(keyring));
    QString error;
    QVERIFY(readable.load(&error));
    QTRY_COMPARE(witness->waiting.size(), 1);
    for (const HeldKeyring *state : states)
        QVERIFY(state->waiting.isEmpty()); // nothing overwrites what the keyring may hold
    QCOMPARE(settings.value("ENGINE", "OnlineSync", "SyncPassword"), "kept");
}

QTEST_GUILESS_MAIN(tst_SecretVault)
#include "tst_SecretVault.moc"
