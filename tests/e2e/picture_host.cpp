/*
 * Runs an http server on its own thread for the life of the object and registers campaigns whose
 * picture address points back at it. The constructor returns only once the server is running, so
 * an address from Url can be fetched at once.
 */
#include "e2e/picture_host.h"

#include <chrono>

#include "e2e/online_game.h"

namespace E2E {

PictureHost::PictureHost() {
    // The pattern has to match the whole path, so a name holds no slash or dot and cannot lead out
    // of the texture folder.
    server_.Get(R"(/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1].str();
        if (name == "junk") {
            res.set_content("<html>no picture here</html>", "image/png");
            return;
        }
        const std::string bytes = ReadFile(std::string(WORDLACE_SOURCE_ASSETS) + "/texture/" + name + ".png");
        if (bytes.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(bytes, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PictureHost::~PictureHost() {
    // Stopping makes the listening call return; joining first would wait forever.
    server_.stop();
    thread_.join();
}

std::string PictureHost::Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
}

OnlineService::Result PictureHost::AddCampaign(const OnlineService& service, const std::string& kind,
                                               const std::string& title, const std::string& picture,
                                               const std::string& seconds) const {
    std::vector<std::string> args = {"ads",  "add",     "--kind", kind, "--title", title, "--text", "From the operator",
                                     "--link", "https://wordlace.example.org/" + kind, "--picture", Url(picture)};
    if (!seconds.empty()) args.insert(args.end(), {"--seconds", seconds});
    return service.Admin(args);
}

} // namespace E2E
