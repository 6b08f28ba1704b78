// webd end to end: platformd starts the test daemon and webd on free local ports, and
// the tests talk HTTP to webd with the small client of http_client.h.
#include <signal.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/wsvd_link.h"
#include "tests/support/scratch.h"
#include "tests/support/switch_harness.h"
#include "tests/web/http_client.h"

namespace {

const char kSoap11[] = "text/xml; charset=utf-8";
const char kSoap12[] = "application/soap+xml; charset=utf-8";

std::string envelope(const std::string &body) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap."
           "org/soap/envelope/\"><SOAP-ENV:Body>" +
           body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string pattern(size_t bytes) {  // what "reply <bytes> ..." answers
    std::string s;
    for (size_t i = 0; i < bytes; i++) s += char('a' + i % 26);
    return s;
}

long msSince(std::chrono::steady_clock::time_point t) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
            .count());
}

class Webd : public ::testing::Test {
protected:
    // A switch with the test daemon as wsvd and webd (with extra options) in front.
    // `prepare` runs once the harness tree exists, before anything starts.
    void start(const std::string &options = "", std::function<void()> prepare = nullptr) {
        port_ = freeLocalPort();
        sw_ = std::make_unique<SwitchHarness>(std::vector<std::string>{
            "wsvd=wsvd_testserve", "webd=webd -p " + std::to_string(port_) + " " + options});
        if (prepare) prepare();
        ASSERT_TRUE(sw_->start());  // webd says it runs once it listens
    }

    HttpReply post(const std::string &body, const std::string &type = kSoap11,
                   const std::string &headers = "") {
        HttpClient c(port_);
        HttpReply reply;
        EXPECT_TRUE(c.request("POST", "/xmlService", body, type, &reply, headers));
        return reply;
    }

    int port_ = 0;
    std::unique_ptr<SwitchHarness> sw_;
};

TEST_F(Webd, RelaysRequestsAndStreamsReplies) {
    start();
    struct {
        std::string body, type, headers;
        int status;
        std::string replyType, reply;
    } cases[] = {
        {"echo " + envelope("<m:getVlan xmlns:m=\"urn:m\"/>"), "text/xml", "", 200, kSoap11, ""},
        {"empty", "application/soap+xml; charset=utf-8; action=\"urn:a\"", "", 200, kSoap12, ""},
        // Basic credentials reach the daemon's header fields, cut to 32 characters.
        {"user", kSoap11,
         "Authorization: Basic dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dTpwcHBwcH"
         "BwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw\r\n",
         200, kSoap11, "user=" + std::string(32, 'u') + " password=" + std::string(32, 'p')},
        // A fault (the first element of the Body) is answered with 500.
        {"echo " + envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                            "</SOAP-ENV:Fault>"),
         kSoap11, "", 500, kSoap11, ""},
    };
    HttpClient c(port_);  // one kept-alive connection for all of them
    for (auto &t : cases) {
        HttpReply reply;
        ASSERT_TRUE(c.request("POST", "/xmlService", t.body, t.type, &reply, t.headers));
        EXPECT_EQ(reply.status, t.status) << t.body;
        EXPECT_EQ(reply.header("content-type"), t.replyType) << t.body;
        bool echoes = t.body.rfind("echo", 0) == 0;
        EXPECT_EQ(reply.body, echoes ? t.body : t.reply);
    }
    HttpReply longReply;
    ASSERT_TRUE(c.request("POST", "/xmlService", "reply 100000 100", kSoap11, &longReply));
    EXPECT_EQ(longReply.status, 200);
    EXPECT_TRUE(longReply.chunked);
    EXPECT_EQ(longReply.body, pattern(100000));
}

// The access log holds neither credentials nor bodies, and a client cannot forge a line.
TEST_F(Webd, AccessLogKeepsSecretsOutAndLinesWhole) {
    start();
    HttpClient c(port_);
    HttpReply reply;
    ASSERT_TRUE(c.request("POST", "/xmlService", "echo <name>secret-body</name>", kSoap11, &reply,
                          "Authorization: Basic YWRtaW46czNjcmV0\r\n"));
    ASSERT_TRUE(c.request("GET", "/nowhere%0Aforged", "", "", &reply));
    std::string path = sw_->logDir() + "/webd-access.log";
    for (int i = 0; i < 250 && readFile(path).find("forged") == std::string::npos; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string all = readFile(path);
    EXPECT_NE(all.find(" GET /nowhere?forged - 404 "), std::string::npos) << all;
    for (const char *secret : {"s3cret", "YWRtaW46czNjcmV0", "secret-body"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}

TEST_F(Webd, RefusesWhatItMustNotForward) {
    start();
    struct {
        const char *method, *path, *body, *type;
        int status;
    } cases[] = {
        {"POST", "/xmlService", " \n\t<exec> /etc/passwd", kSoap11, 403},
        {"POST", "/xmlService/", "echo x", kSoap11, 404},
        {"PUT", "/xmlService", "echo x", kSoap11, 405},
        {"POST", "/xmlService", "echo x", "text/plain", 415},
    };
    for (auto &c : cases) {
        HttpClient client(port_);
        HttpReply reply;
        ASSERT_TRUE(client.request(c.method, c.path, c.body, c.type, &reply));
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << c.body;
    }

    // Too large by its announced length (refused before the body is sent), or by what a
    // chunked body turns out to hold; then plain garbage.
    std::string piece(1 << 20, 'x');
    std::string chunked =
        "POST /xmlService HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
        "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 5; i++) chunked += "100000\r\n" + piece + "\r\n";
    struct {
        std::string raw;
        int status;
    } raws[] = {
        {"POST /xmlService HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\nContent-Length: " +
             std::to_string(WSVD_MAX_REQUEST_BYTES + 1) + "\r\n\r\n",
         413},
        {chunked + "0\r\n\r\n", 413},
        {"THIS IS NOT HTTP\r\n\r\n", 400},
        {std::string("POST /xmlService HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
                     "Content-Length: 6\r\n\r\necho \0",
                     87),
         400},
    };
    for (auto &r : raws) {
        HttpClient client(port_, 30000);
        HttpReply reply;
        ASSERT_TRUE(client.sendRaw(r.raw));
        ASSERT_TRUE(client.readReply(&reply));
        EXPECT_EQ(reply.status, r.status) << r.raw.substr(0, 40);
    }
    EXPECT_EQ(post("echo fine").body, "echo fine");
}

TEST_F(Webd, ClientLeavingMidReplyDoesNotDisturbTheNext) {
    start("-l 1");  // one link: the next request must not meet the rest of the old reply
    for (int round = 0; round < 3; round++) {
        HttpClient leaver(port_);
        ASSERT_TRUE(
            leaver.sendRaw("POST /xmlService HTTP/1.1\r\nHost: x\r\n"
                           "Content-Type: text/xml\r\nContent-Length: 17\r\n\r\n"
                           "reply 3000000 500"));
        EXPECT_GT(leaver.readSome(20000, 5000), 0u);
        leaver.disconnect();

        HttpClient next(port_);
        HttpReply reply;
        std::string body = "echo after " + std::to_string(round);
        ASSERT_TRUE(next.request("POST", "/xmlService", body, kSoap11, &reply));
        EXPECT_EQ(reply.body, body);
        ASSERT_TRUE(next.request("POST", "/xmlService", "reply 20000 7", kSoap11, &reply));
        EXPECT_EQ(reply.body, pattern(20000));
    }
}

// A daemon too slow gets 504 (and its link is closed: the late "slept" must not answer
// the next request); a daemon that is gone gets a quick 503, until it is back.
TEST_F(Webd, SlowDaemonAnswered504DeadDaemon503ThenServedAgain) {
    start("-t 1");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(post("sleep 1500").status, 504);
    EXPECT_LT(msSince(t0), 3000);
    EXPECT_EQ(post("echo next").body, "echo next");  // leaves an idle link in the pool

    pid_t old = sw_->pidOf("wsvd_testserve");
    ASSERT_TRUE(sw_->kill("wsvd_testserve", SIGKILL));
    for (int i = 0; i < 100 && kill(old, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(post("echo while down").status, 503);
    EXPECT_LT(msSince(t0), 3000);
    ASSERT_TRUE(sw_->waitForProcess("wsvd", 15000));
    EXPECT_EQ(post("echo after").body, "echo after");
}

TEST_F(Webd, ConnectionsPastTheLimitAnswered503) {
    start("-c 2");
    auto answerBecomes = [&](int status) {
        HttpReply reply;
        for (int i = 0; i < 50 && reply.status != status; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            HttpClient c(port_);
            c.request("POST", "/xmlService", "echo", kSoap11, &reply);
        }
        return reply.status;
    };
    HttpClient a(port_), b(port_);
    ASSERT_TRUE(a.connect());
    EXPECT_EQ(answerBecomes(200), 200) << "the second of two connections is served";
    ASSERT_TRUE(b.connect());
    EXPECT_EQ(answerBecomes(503), 503);
    a.disconnect();
    b.disconnect();
    EXPECT_EQ(answerBecomes(200), 200);
}

// Connections are shared out among the serving threads as they come, fewest first: with
// two threads, the second of two connections is served while a slow request holds the
// thread of the first.
TEST_F(Webd, ConnectionsAreSharedOutAmongTheThreads) {
    start("--threads 2");
    HttpClient slow(port_), quick(port_);
    ASSERT_TRUE(slow.connect());
    ASSERT_TRUE(quick.connect());
    ASSERT_TRUE(
        slow.sendRaw("POST /xmlService HTTP/1.1\r\nHost: x\r\nContent-Type: text/xml\r\n"
                     "Content-Length: 10\r\n\r\nsleep 3000"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the relay is under way
    auto t0 = std::chrono::steady_clock::now();
    HttpReply reply;
    ASSERT_TRUE(quick.request("GET", "/nothing", "", "", &reply));
    EXPECT_EQ(reply.status, 404);
    EXPECT_LT(msSince(t0), 1500) << "the second connection waited for the first one's thread";
}

// Connections count against their address's share and the listener's limit only while
// they are open: with a share of two, round after round two connections are served and
// a third is refused, more rounds than the listener (two connections and 16 more to be
// told 503) would take were closed ones still counted.
TEST_F(Webd, ClosedConnectionsGiveBackTheirPlaces) {
    start("-c 2 --per-address 2");
    // webd may not yet have seen the previous round's connections close: a refused
    // connection is tried again for a while.
    auto served = [&](HttpClient &c) {
        for (int i = 0; i < 100; i++) {
            HttpReply reply;
            if (c.request("POST", "/xmlService", "echo x", kSoap11, &reply) && reply.status == 200)
                return true;
            c.disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        HttpClient a(port_), b(port_), third(port_);
        ASSERT_TRUE(served(a));
        ASSERT_TRUE(served(b));
        HttpReply reply;
        EXPECT_FALSE(third.request("POST", "/xmlService", "echo x", kSoap11, &reply) &&
                     reply.status == 200);
    }
}

// True when webd has closed the connection (end of stream or reset).
bool closedByServer(int fd) {
    char buf[256];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// How many of the connections webd has closed (a failed connect counts), waiting up to
// `ms` for `want` of them, so that a busy machine gets time without the test sleeping
// longer than it must.
int closedWithin(const std::vector<int> &fds, int want, int ms) {
    std::vector<bool> closed(fds.size());
    int count = 0;
    for (int waited = 0;; waited += 50) {
        for (size_t i = 0; i < fds.size(); i++)
            if (!closed[i] && (fds[i] < 0 || closedByServer(fds[i]))) closed[i] = true, count++;
        if (count >= want || waited >= ms) return count;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Slow clients from many addresses send half a header or half a body; none of them holds
// up a normal client, each is cut at its request's deadline (1 s here; that sending more
// does not move it is the deadlines' own test), and one address gets only its share of
// the connections.
TEST_F(Webd, SlowClientsStarveNobody) {
    start("-r 1 --per-address 10");
    std::vector<int> slow;
    for (int a = 0; a < 20; a++) {
        for (int i = 0; i < 10; i++) {
            int fd = connectFrom("127.0.0." + std::to_string(a + 2), port_);
            ASSERT_GE(fd, 0);
            std::string start = i % 2 ? "POST /xmlService HTTP/1.1\r\nHost: x\r\n"
                                      : "POST /xmlService HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                        "text/xml\r\nContent-Length: 1000\r\n\r\necho ";
            ASSERT_EQ(send(fd, start.data(), start.size(), MSG_NOSIGNAL), ssize_t(start.size()));
            slow.push_back(fd);
        }
    }
    // One address past its share: the connections beyond it are closed at once.
    std::vector<int> crowd;
    for (int i = 0; i < 15; i++) crowd.push_back(connectFrom("127.0.0.250", port_));
    EXPECT_EQ(closedWithin(crowd, 5, 5000), 5) << "10 connections per address";
    for (int fd : crowd) close(fd);

    HttpClient normal(port_);
    for (int n = 0; n < 20; n++) {
        HttpReply reply;
        std::string body = "echo " + std::to_string(n);
        EXPECT_TRUE(normal.request("POST", "/xmlService", body, kSoap11, &reply));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, body);
    }
    EXPECT_EQ(closedWithin(slow, int(slow.size()), 5000), int(slow.size()));
    for (int fd : slow) close(fd);
}

// TLS on its own port, made from the certificate scripts/make-cert writes for users.
TEST_F(Webd, HttpsOnItsOwnPort) {
    if (system("command -v openssl >/dev/null && command -v curl >/dev/null") != 0)
        GTEST_SKIP() << "openssl and curl are needed";
    ScratchDir d("webd-cert");
    std::string make =
        std::string(WSVD_SOURCE_DIR) + "/scripts/make-cert " + d.path() + " >/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);
    int httpsPort = freeLocalPort();
    start("-s " + std::to_string(httpsPort) + " --cert " + (d / "webd-cert.pem") + " --key " +
          (d / "webd-key.pem"));
    std::string cmd =
        "curl -sk --max-time 10 -w ' %{http_code}' -H 'Content-Type: text/xml' "
        "--data 'echo secure' https://127.0.0.1:" +
        std::to_string(httpsPort) + "/xmlService";
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    EXPECT_EQ(out, "echo secure 200");
    EXPECT_EQ(post("echo plain").body, "echo plain");  // HTTP still on its own port
}

// Both ways of asking for a schema keep to the schema directory, and never hand out the
// description itself unrewritten.
TEST_F(Webd, ServesSchemasByNameOnly) {
    start("", [&] {
        std::string dir = sw_->rootDir() + "/wsdl";
        mkdir(dir.c_str(), 0700);
        writeFile(dir + "/wsvd.wsdl", "<port><SOAP:address location=\"http://x/\"/></port>");
        writeFile(dir + "/a.xsd", "<schema/>\n");
    });
    HttpClient c(port_);
    HttpReply reply;
    ASSERT_TRUE(c.request("GET", "/xsd/a.xsd", "", "", &reply));
    EXPECT_EQ(reply.body, "<schema/>\n");
    for (const char *path :
         {"/xmlService?xsd=../wsdl/a.xsd", "/xsd/..%2Fa.xsd", "/xsd/wsvd.wsdl"}) {
        ASSERT_TRUE(c.request("GET", path, "", "", &reply));
        EXPECT_EQ(reply.status, 404) << path;
    }
}

}  // namespace
