/*
 * Generates a set of TLS test certificates with the openssl command line and hands out their
 * paths. The first call of Get builds the static Holder, which writes the script into a fresh
 * folder, runs it through bash and fills in the paths; later calls return the same set. If
 * generation fails, the paths stay unset and it is not tried again in this process. The folder is
 * removed when the process exits normally.
 */
#include "support/TestCerts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace support {

namespace {

// set -e stops at the first failing command, so a zero exit status means the whole set was made.
// Each bad certificate has one main defect: wronghost has a name that does not match, unknownroot
// is signed by the rogue root, and expired is past its end date. The raw string passes backslashes
// and dollar signs to the shell untouched.
const char* kScript = R"SH(set -e
cd "$1"
K="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
openssl req -x509 $K -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Test Root CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
openssl req -x509 $K -keyout rogue.key -out rogue.pem -days 3650 -subj "/CN=Rogue Root CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > good.ext
printf 'subjectAltName=DNS:wrong.example\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > wrong.ext
for n in valid expired wronghost unknownroot; do openssl req $K -keyout $n.key -out $n.csr -subj "/CN=$n"; done
openssl x509 -req -in valid.csr -CA ca.pem -CAkey ca.key -set_serial 2 -days 365 -extfile good.ext -out valid.pem
openssl x509 -req -in wronghost.csr -CA ca.pem -CAkey ca.key -set_serial 3 -days 365 -extfile wrong.ext -out wronghost.pem
openssl x509 -req -in unknownroot.csr -CA rogue.pem -CAkey rogue.key -set_serial 4 -days 365 -extfile good.ext -out unknownroot.pem
mkdir -p ca.db && : > ca.db/index.txt && echo 05 > ca.db/serial
cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
dir = .
database = ca.db/index.txt
serial = ca.db/serial
new_certs_dir = ca.db
default_md = sha256
policy = anything
unique_subject = no
[anything]
commonName = supplied
[v3]
subjectAltName=IP:127.0.0.1,DNS:localhost
basicConstraints=CA:FALSE
extendedKeyUsage=serverAuth
CNF
# Validity in the past: only "openssl ca" lets us choose both dates.
openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr -out expired.pem \
  -startdate 20200101000000Z -enddate 20200201000000Z -extensions v3 -notext
)SH";

struct Holder {
    TestCerts certs;
    Holder() {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "testcerts-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        std::string script = tmpl + "/gen.sh";
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before bash reads it.
        std::ofstream(script) << kScript;
        std::string cmd = "bash '" + script + "' '" + tmpl + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            fs::remove_all(tmpl);
            return;
        }
        auto p = [&](const char* n) { return tmpl + "/" + n; };
        // Assigned only after the script succeeded, so a non-empty dir means the files exist.
        certs = {tmpl,
                 p("ca.pem"),
                 p("valid.pem"),
                 p("valid.key"),
                 p("expired.pem"),
                 p("expired.key"),
                 p("wronghost.pem"),
                 p("wronghost.key"),
                 p("unknownroot.pem"),
                 p("unknownroot.key")};
    }
    ~Holder() {
        std::error_code ec;
        // dir is empty after a failed generation, and then there is nothing left to remove here.
        if (!certs.dir.empty()) std::filesystem::remove_all(certs.dir, ec);
    }
};

}  // namespace

const TestCerts& TestCerts::Get() {
    static Holder h;
    return h.certs;
}

}  // namespace support
