// The embedded backend under load, over plain keep-alive sockets: pages of 100 investors read by
// one client and by 16 at once (throughput, p50/p99); a one-row read while four clients guess
// passwords, while 16 clients sign in with ever-new addresses and while one client inserts 20,000
// rows; what the process grows by while a client pipelines requests for a 10 MB object and
// never reads; and seven 100,000-row inserts at once. The directory holds 100,000 generated
// investors. Each benchmark runs once; its figures are in the counters.
#include "BenchmarkRun.h"
#include "EmbeddedBackend.h"
#include "GeneratedDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int InvestorCount = 100000;
constexpr int ConcurrentReaders = 16;
constexpr int PagesPerReader = 60;
constexpr int OneRowReads = 300;
// A server that serves nothing else while it hashes or writes would take minutes for all of
// them: the reads stop after this long, and the counters say how many were made.
constexpr qint64 LongestReadingMs = 20000;
constexpr int PasswordGuessers = 4;
constexpr int InsertedRows = 20000;
// Accounts the guessers try wrong passwords on, a few guesses each: enough that every guess
// during the reads is checked against a real hash, whether or not the server pauses an account.
constexpr int GuessedAccounts = 48;
constexpr int NewAddressSignIns = 16;
constexpr qsizetype LargeObjectBytes = 10 * 1024 * 1024;
constexpr int PipelinedRequests = 60;
constexpr int BulkWriters = 7;
constexpr int BulkRows = 100000;

// One keep-alive connection that sends a request and reads its whole answer, blocking.
class BlockingClient
{
public:
    explicit BlockingClient(quint16 port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            qFatal("cannot connect to the backend");
    }
    ~BlockingClient() { ::close(m_fd); }
    QByteArray lastBody() const { return m_lastBody; }
    BlockingClient(const BlockingClient &) = delete;
    BlockingClient &operator=(const BlockingClient &) = delete;

    // The answer's status; its body is kept as lastBody().
    int exchange(const QByteArray &request)
    {
        if (!sendOnly(request))
            return 0;
        qsizetype headEnd;
        while ((headEnd = m_buffer.indexOf("\r\n\r\n")) < 0) {
            if (!receive())
                return 0;
        }
        const QByteArray head = m_buffer.left(headEnd).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15).trimmed().toLongLong();
        while (m_buffer.size() < headEnd + 4 + length) {
            if (!receive())
                return 0;
        }
        const int status = m_buffer.mid(9, 3).toInt();
        m_lastBody = m_buffer.mid(headEnd + 4, length);
        m_buffer.remove(0, headEnd + 4 + length);
        return status;
    }

    // Sends the bytes without reading any answer (alone: a client that never reads).
    bool sendOnly(const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

private:
    bool receive()
    {
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
        return true;
    }

    int m_fd;
    QByteArray m_buffer;
    QByteArray m_lastBody;
};

// This process's resident memory (the backend runs in it), in MB.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

struct Directory
{
    QTemporaryDir folder;
    EmbeddedBackend backend;
    QByteArray userId;
    QByteArray accessToken;

    Directory()
    {
        GeneratedDirectory::serve(folder.path(), InvestorCount, backend);
        BlockingClient client(backend.port());
        client.exchange(request("POST", "/auth/v1/signup", R"({"email":"load@example.com","password":"load-password"})"));
        const QJsonObject session = QJsonDocument::fromJson(client.lastBody()).object();
        accessToken = session.value("access_token").toString().toLatin1();
        userId = session.value("user").toObject().value("id").toString().toLatin1();
        if (accessToken.isEmpty())
            qFatal("sign-up failed: %s", client.lastBody().constData());
    }

    QByteArray request(const QByteArray &method, const QByteArray &pathAndQuery, const QByteArray &body = {}) const
    {
        QByteArray out = method + ' ' + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend.anonKey().toLatin1()
                       + "\r\nAuthorization: Bearer " + accessToken + "\r\n";
        if (!body.isEmpty())
            out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return out + "\r\n" + body;
    }

    static Directory &shared()
    {
        static Directory directory;
        return directory;
    }
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

void reportLatencies(benchmark::State &state, const std::vector<double> &millis)
{
    state.counters["p50_ms"] = percentile(millis, 0.50);
    state.counters["p99_ms"] = percentile(millis, 0.99);
}

// Each reader pages through the first pages of the directory on its own connection.
void readPages(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    const int readers = int(state.range(0));
    std::vector<std::vector<double>> latencies(static_cast<size_t>(readers));
    std::atomic<int> failures = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                BlockingClient client(directory.backend.port());
                for (int page = 0; page < PagesPerReader; ++page) {
                    // Every reader reads the same stretch, so one page costs the same in every run.
                    const int offset = ((r + page) % PagesPerReader) * 100;
                    QElapsedTimer one;
                    one.start();
                    if (client.exchange(directory.request("GET", "/rest/v1/angel_investors?select=*&limit=100&offset=" + QByteArray::number(offset))) != 200)
                        ++failures;
                    latencies[size_t(r)].push_back(double(one.nsecsElapsed()) / 1e6);
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        state.counters["pages_per_s"] = double(readers * PagesPerReader) / (double(wall.nsecsElapsed()) / 1e9);
    }
    std::vector<double> all;
    for (const auto &one : latencies)
        all.insert(all.end(), one.begin(), one.end());
    reportLatencies(state, all);
    state.counters["failures"] = failures.load();
}

// What a background thread shares with the reads: when it has sent its first request, how many
// it has sent, and when to stop.
struct BackgroundWork
{
    std::atomic<int> started = 0;
    std::atomic<int> requests = 0;
    std::atomic<bool> stop = false;
};

// One-row reads on one connection while `background` keeps the server busy until told to stop;
// the reads begin once every background thread has sent its first request.
template<typename Background>
void readOneRowWhile(benchmark::State &state, int backgroundThreads, Background background)
{
    Directory &directory = Directory::shared();
    std::vector<double> millis;
    BackgroundWork work;
    std::vector<std::thread> threads;
    for (int t = 0; t < backgroundThreads; ++t)
        threads.emplace_back([&, t] { background(directory, t, work); });
    while (work.started < backgroundThreads)
        std::this_thread::yield();
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        BlockingClient client(directory.backend.port());
        const QByteArray read = directory.request("GET", "/rest/v1/angel_investors?select=id,name&limit=1&offset=777");
        for (int i = 0; i < OneRowReads && wall.elapsed() < LongestReadingMs; ++i) {
            QElapsedTimer one;
            one.start();
            if (client.exchange(read) != 200)
                qFatal("a one-row read failed");
            millis.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    work.stop = true;
    for (std::thread &thread : threads)
        thread.join();
    reportLatencies(state, millis);
    state.counters["reads"] = double(millis.size());
    state.counters["background_requests"] = work.requests.load();
}

void readOneRowAlone(benchmark::State &state)
{
    readOneRowWhile(state, 0, [](Directory &, int, BackgroundWork &) {});
}

// Wrong passwords for real accounts, each account guessed a few times in turn.
void readOneRowWhileGuessingPasswords(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    BlockingClient setup(directory.backend.port());
    for (int account = 0; account < GuessedAccounts; ++account)
        setup.exchange(directory.request("POST", "/auth/v1/signup", R"({"email":"guessed-)" + QByteArray::number(account)
                                                                         + R"(@example.com","password":"the-right-one"})"));
    readOneRowWhile(state, PasswordGuessers, [](Directory &directory, int thread, BackgroundWork &work) {
        BlockingClient client(directory.backend.port());
        for (int guess = 0; !work.stop; ++guess) {
            const int account = (thread + guess * PasswordGuessers) % GuessedAccounts;
            const QByteArray body = R"({"email":"guessed-)" + QByteArray::number(account) + R"(@example.com","password":"guess-)"
                                  + QByteArray::number(guess) + R"("})";
            const QByteArray request = directory.request("POST", "/auth/v1/token?grant_type=password", body);
            if (guess == 0)
                ++work.started;
            client.exchange(request);
            ++work.requests;
        }
    });
}

void readOneRowWhileInserting(benchmark::State &state)
{
    readOneRowWhile(state, 1, [](Directory &directory, int, BackgroundWork &work) {
        BlockingClient client(directory.backend.port());
        for (bool first = true; !work.stop; first = false) {
            QJsonArray rows;
            for (int i = 0; i < InsertedRows; ++i)
                rows.append(QJsonObject{{"user_id", QString::fromLatin1(directory.userId)},
                                        {"investor_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                        {"similarity_score", 0.5},
                                        {"reasoning", "generated for the load benchmark"},
                                        {"rank", i}});
            const QByteArray request = directory.request("POST", "/rest/v1/matched_investors", QJsonDocument(rows).toJson(QJsonDocument::Compact));
            if (first)
                ++work.started;
            if (client.exchange(request) != 201)
                qFatal("the bulk insert failed");
            ++work.requests;
        }
    });
}

// Sign-ins for addresses never seen before, each checked against the stand-in hash.
void readOneRowWhileSigningInFromNewAddresses(benchmark::State &state)
{
    readOneRowWhile(state, NewAddressSignIns, [](Directory &directory, int thread, BackgroundWork &work) {
        BlockingClient client(directory.backend.port());
        for (int attempt = 0; !work.stop; ++attempt) {
            const QByteArray body = R"({"email":"new-)" + QByteArray::number(thread) + '-' + QByteArray::number(attempt)
                                  + R"(@example.com","password":"any-password"})";
            if (attempt == 0)
                ++work.started;
            client.exchange(directory.request("POST", "/auth/v1/token?grant_type=password", body));
            ++work.requests;
        }
    });
}

// A client asks for a 10 MB public object 60 times in one write and reads nothing: the server
// holds one answer, not sixty.
void pipelineWithoutReading(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    BlockingClient setup(directory.backend.port());
    const QByteArray path = "investor-profile-pictures/" + directory.userId + "/large.bin";
    QByteArray upload = directory.request("POST", "/storage/v1/object/" + path, QByteArray(LargeObjectBytes, 'p'));
    if (setup.exchange(upload) != 200)
        qFatal("the upload failed: %s", setup.lastBody().constData());
    QByteArray requests;
    for (int i = 0; i < PipelinedRequests; ++i)
        requests += "GET /storage/v1/object/public/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto _ : state) {
        const double before = residentMegabytes();
        QElapsedTimer wall;
        wall.start();
        BlockingClient greedy(directory.backend.port());
        greedy.sendOnly(requests);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.counters["rss_growth_mb"] = residentMegabytes() - before;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
}

// Seven clients each insert 100,000 rows in one request at once: every one is stored, none fails.
void concurrentBulkInserts(benchmark::State &state)
{
    Directory &directory = Directory::shared();
    QJsonArray rows;
    for (int i = 0; i < BulkRows; ++i)
        rows.append(QJsonObject{{"sequence_order", i}, {"message_title", "b"}});
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    std::atomic<int> stored = 0;
    std::atomic<int> busy = 0;
    std::atomic<int> failed = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int t = 0; t < BulkWriters; ++t) {
            threads.emplace_back([&] {
                BlockingClient client(directory.backend.port());
                const int status = client.exchange(directory.request("POST", "/rest/v1/outreach_sequences", body));
                (status == 201 ? stored : status == 503 ? busy : failed)++;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["stored"] = stored.load();
    state.counters["busy_503"] = busy.load();
    state.counters["failed"] = failed.load();
}

} // namespace

BENCHMARK(readPages)->Arg(1)->Arg(ConcurrentReaders)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(readOneRowAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(readOneRowWhileGuessingPasswords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(readOneRowWhileInserting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(readOneRowWhileSigningInFromNewAddresses)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pipelineWithoutReading)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(concurrentBulkInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return BenchmarkRun::runSelected(argc, argv);
}
