#!/usr/bin/env python3
"""The editor server at the level of its messages: modasp --lsp driven through its standard input,
with the bytes written as a test needs them (split across reads, several in one read, malformed).

Usage: protocol.py --list | protocol.py MODASP CASE
"""
import json
import os
import re
import resource
import select
import subprocess
import sys
import tempfile
import time

URI = "file:///models/model.ma"
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
# Set by the build when the program carries the address sanitizer, which a limit of memory stops.
SANITIZED = os.environ.get("MODASP_SANITIZED") == "1"
SKIPPED = 77


def frame(message):
    body = json.dumps(message, ensure_ascii=False).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Server:
    def __init__(self, binary, memory=None):
        limit = (lambda: resource.setrlimit(resource.RLIMIT_AS, (memory, memory))) if memory else None
        self.p = subprocess.Popen([binary, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, preexec_fn=limit)
        self.buffer = b""
        self.next_id = 1

    def write(self, data):
        self.p.stdin.write(data)
        self.p.stdin.flush()

    def send(self, method, params=None, request=True):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        if request:
            message["id"] = self.next_id
            self.next_id += 1
        self.write(frame(message))
        return message.get("id")

    def notify(self, method, params=None):
        self.send(method, params, request=False)

    def read(self, timeout=10):
        """The next message from the server, checking its framing."""
        deadline = time.time() + timeout
        while True:
            end = self.buffer.find(b"\r\n\r\n")
            if end >= 0:
                header = self.buffer[:end].decode()
                assert header.startswith("Content-Length: "), header
                length = int(header.split(": ")[1])
                if len(self.buffer) >= end + 4 + length:
                    body = self.buffer[end + 4:end + 4 + length]
                    self.buffer = self.buffer[end + 4 + length:]
                    return json.loads(body)
            left = deadline - time.time()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise AssertionError("no message from the server within %ds" % timeout)
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError("the server closed its output")
            self.buffer += chunk

    def answer(self, id):
        """The response to request id; notifications before it are kept in self.seen."""
        while True:
            m = self.read()
            if m.get("id") == id and "method" not in m:
                return m
            self.seen.append(m)

    def request(self, method, params=None):
        return self.answer(self.send(method, params))

    def diagnostics(self):
        """The next publishDiagnostics notification's parameters."""
        while True:
            m = self.read()
            if m.get("method") == "textDocument/publishDiagnostics":
                return m["params"]

    def start(self, options=None):
        self.seen = []
        params = {"processId": None, "rootUri": None, "capabilities": {}}
        if options is not None:
            params["initializationOptions"] = options
        r = self.request("initialize", params)
        self.notify("initialized", {})
        return r

    def open(self, text, uri=URI):
        self.notify("textDocument/didOpen",
                    {"textDocument": {"uri": uri, "languageId": "modasp", "version": 1, "text": text}})
        return self.diagnostics()

    def stop(self, shutdown=True, exit=True):
        if shutdown:
            assert self.request("shutdown")["result"] is None
        if exit:
            self.notify("exit")
        self.p.stdin.close()
        status = self.p.wait(timeout=10)
        self.p.stdout.close()
        self.p.stderr.close()
        return status

    def other(self, **limits):
        """A second server of the same program, for a case that needs a fresh one."""
        return Server(self.p.args[0], **limits)


def expect(what, got, wanted):
    if got != wanted:
        raise AssertionError("%s:\n  got    %r\n  wanted %r" % (what, got, wanted))


ZERO = {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}}


def where(d):
    r = d["range"]
    return (r["start"]["line"], r["start"]["character"], r["end"]["line"], r["end"]["character"])


def at(line, character):
    return {"textDocument": {"uri": URI}, "position": {"line": line, "character": character}}


# -- The session --

def case_lifecycle(s):
    """Requests before initialize are refused; initialize announces full synchronisation and the
    services; after shutdown requests are refused; exit after shutdown ends with status 0."""
    expect("before initialize", s.request("textDocument/hover", at(0, 0))["error"]["code"], -32002)
    r = s.start()["result"]["capabilities"]
    expect("sync", r["textDocumentSync"], {"openClose": True, "change": 1})
    for provider in ("hoverProvider", "definitionProvider", "referencesProvider", "renameProvider",
                     "documentSymbolProvider", "completionProvider", "codeActionProvider", "semanticTokensProvider"):
        assert provider in r, provider
    expect("initialize again", s.request("initialize", {"capabilities": {}})["error"]["code"], -32600)
    expect("shutdown", s.request("shutdown")["result"], None)
    expect("after shutdown", s.request("textDocument/hover", at(0, 0))["error"]["code"], -32600)
    expect("status", s.stop(shutdown=False), 0)


def case_exit_without_shutdown(s):
    """exit without shutdown ends the process with status 1, and so does the end of the input."""
    s.start()
    expect("status after exit", s.stop(shutdown=False), 1)
    other = s.other()
    other.start()
    expect("status at end of input", other.stop(shutdown=False, exit=False), 1)
    # exit is what ends a session well: shutdown alone, then the end of the input, is 1 as well.
    third = s.other()
    third.start()
    expect("status at end of input after shutdown", third.stop(exit=False), 1)


def case_framing_split(s):
    """A message split across many reads, inside its header and inside a character of its body:
    the length counts bytes, and the server waits for all of them."""
    s.start()
    data = frame({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": URI, "languageId": "modasp", "version": 1, "text": "% caf\u00e9 \U0001F600\np <- q.\n"}}})
    cut = data.index("\u00e9".encode()) + 1
    for piece in (data[:7], data[7:20], data[20:cut], data[cut:-1], data[-1:]):
        s.write(piece)
        time.sleep(0.05)
    expect("published", [where(d) for d in s.diagnostics()["diagnostics"]], [(1, 0, 1, 1), (1, 5, 1, 6)])
    s.stop()


def case_two_in_one_read(s):
    """Two requests in one write are both answered, in order; the notification between them too."""
    s.start()
    s.write(frame({"jsonrpc": "2.0", "id": 71, "method": "textDocument/documentSymbol",
                   "params": {"textDocument": {"uri": "file:///absent.ma"}}}) +
            frame({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
                "uri": URI, "languageId": "modasp", "version": 3, "text": ":- sorts a.\n"}}}) +
            frame({"jsonrpc": "2.0", "id": 72, "method": "textDocument/documentSymbol",
                   "params": {"textDocument": {"uri": URI}}}))
    first, published, second = s.read(), s.read(), s.read()
    expect("first", (first["id"], first["error"]["code"]), (71, -32602))
    expect("published", (published["method"], published["params"]["version"]),
           ("textDocument/publishDiagnostics", 3))
    expect("second", (second["id"], [x["name"] for x in second["result"]]), (72, ["a"]))
    s.stop()


def case_malformed(s):
    """A body that is not JSON, a header without Content-Length and a message that is no request
    are each answered with an error; the server goes on and answers what follows."""
    s.start()
    s.write(b"Content-Length: 9\r\n\r\n{\"id\": 1,")
    m = s.read()
    expect("not JSON", (m["id"], m["error"]["code"]), (None, -32700))
    s.write(b"Content-Type: application/vscode-jsonrpc\r\n\r\n")
    expect("no length", s.read()["error"]["code"], -32700)
    s.write(frame([1, 2]))
    expect("no request", s.read()["error"]["code"], -32600)
    s.write(frame({"jsonrpc": "2.0", "id": 5, "method": 3}))
    m = s.read()
    expect("method not a string", (m["id"], m["error"]["code"]), (5, -32600))
    expect("bad params", s.request("textDocument/hover", {"textDocument": {"uri": URI}})["error"]["code"], -32602)
    expect("still serving", s.request("shutdown")["result"], None)
    expect("status", s.stop(shutdown=False), 0)


def case_framing_recovers(s):
    """A header with a length that is none, or without one, costs one error: the server goes on at
    the next Content-Length field (the body after such a header, or bytes between messages, are
    passed over). Headers with LF line ends alone are read as with CR LF."""
    s.start()
    s.write(b"Content-Length: -1\r\n\r\n{}")
    m = s.read()
    expect("negative length", (m["id"], m["error"]["code"], m["error"]["message"]),
           (None, -32700, "Parse error: a Content-Length that is no number of bytes: '-1'"))
    expect("the request after it", s.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})["error"]["code"],
           -32602)
    body = json.dumps({"jsonrpc": "2.0", "id": 90, "method": "shutdown"}).encode()
    s.write(b"Content-Type: application/vscode-jsonrpc\r\n\r\n" + body + b"garbage" + frame(
        {"jsonrpc": "2.0", "id": 91, "method": "textDocument/hover", "params": at(0, 0)}))
    m = s.read()
    expect("no length", (m["id"], m["error"]["message"]), (None, "Parse error: a header without Content-Length"))
    m = s.read()
    expect("its body passed over, not served", (m["id"], m["error"]["code"]), (91, -32602))
    s.write(b"Content-Length: 999999999999999999999\r\n\r\n" + frame({"jsonrpc": "2.0", "id": 92, "method": "x/y"}))
    expect("too long a length", s.read()["error"]["message"],
           "Parse error: a Content-Length that is no number of bytes: '999999999999999999999'")
    expect("after it", s.read()["id"], 92)
    body = json.dumps({"jsonrpc": "2.0", "id": 93, "method": "textDocument/documentSymbol",
                       "params": {"textDocument": {"uri": URI}}}).encode()
    s.write(b"\ncontent-length: %d\nContent-Type: x\n\n" % len(body) + body)
    expect("LF line ends", s.read()["id"], 93)
    expect("nothing else", s.seen, [])
    expect("status", s.stop(), 0)
    # The first message of a session as well: three errors and no shutdown before.
    other = s.other()
    other.write(b"Content-Length: -1\r\n\r\n{}" + frame({"jsonrpc": "2.0", "id": 1, "method": "shutdown"}) +
                frame({"jsonrpc": "2.0", "method": "exit"}))
    expect("one error", other.read()["error"]["code"], -32700)
    expect("shutdown refused before initialize", other.read()["error"]["code"], -32002)
    expect("exit handled", other.stop(shutdown=False, exit=False), 1)


def case_message_limits(s):
    """A body over the limit (64 MiB) is refused as soon as its header is read and passed over as it
    comes, never stored; a header longer than 64 KiB is refused and the server goes on after it."""
    s.start()
    status = "/proc/%d/status" % s.p.pid

    def peak():
        return next(int(l.split()[1]) for l in open(status) if l.startswith("VmHWM:")) * 1024

    before = peak()
    size = 64 * 1024 * 1024 + 1
    s.write(b"Content-Length: %d\r\n\r\n" % size)
    expect("refused at once", s.read()["error"]["message"],
           "Parse error: a message of %d bytes, over the limit of 67108864 (64 MiB): skipped" % size)
    piece = b"{" * (1 << 20)
    for _ in range(64):
        s.write(piece)
    s.write(b"{")
    expect("served after it", s.request("textDocument/hover", at(0, 0))["error"]["code"], -32602)
    assert peak() - before < 32 * 1024 * 1024, "the body was stored: %d bytes more" % (peak() - before)
    s.write(b"X-Long: " + b"a" * (70 * 1024))
    m = s.read()
    expect("long header", (m["id"], m["error"]["message"]), (None, "Parse error: a header of more than 65536 bytes"))
    s.write(b"\r\n\r\n")
    expect("served after the long header", s.request("textDocument/hover", at(0, 0))["error"]["code"], -32602)
    s.stop()


def case_internal_error(s):
    """Memory running out while a request is handled answers InternalError for it; the server
    serves on. A rename to a name of a megabyte, over four hundred places, needs more than the
    process may have."""
    if SANITIZED:
        print("skipped: a limit of memory stops the address sanitizer")
        return SKIPPED
    s.p.kill()
    s.p.wait()
    s = s.other(memory=256 * 1024 * 1024)
    try:
        s.start()
        s.open(":- constants p :: boolean.\n" + "p <- p.\n" * 200)
        m = s.request("textDocument/rename", dict(at(0, 13), newName="q" * (1 << 20)))
        expect("internal error", m["error"]["code"], -32603)
        got = s.request("textDocument/hover", at(1, 0))["result"]["contents"]["value"]
        expect("served after it", got, "p :: boolean")
        expect("status", s.stop(), 0)
    finally:
        if s.p.poll() is None:
            s.p.kill()
            s.p.wait()


def case_invalid_fields(s):
    """Every field is checked before anything is applied: numbers beyond an int's range, or of
    another type, are refused (InvalidParams for a request; a notification is refused in a message
    to the user, and changes nothing); an id that is neither an integer nor a string gets
    InvalidRequest with the id null, and its method is not run."""
    s.start()
    s.open(":- sorts a.\n")
    for position in ({"line": 0, "character": 1e300}, {"line": 2 ** 40, "character": 0},
                     {"line": 0, "character": -1}, {"line": 0.5, "character": 0}, {"line": "0", "character": 0}):
        m = s.request("textDocument/hover", {"textDocument": {"uri": URI}, "position": position})
        expect("position %r" % position, m["error"]["code"], -32602)
    m = s.request("textDocument/rename", dict(at(0, 9), newName=7))
    expect("a name that is no string", m["error"]["code"], -32602)

    def refused(method):
        m = s.read()
        expect("refused", (m["method"], m["params"]["type"]), ("window/showMessage", 1))
        assert m["params"]["message"].startswith("modasp could not take " + method), m

    whole = lambda text: {"text": text}
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": "2"},
                                        "contentChanges": [whole(":- sorts b.\n")]})
    refused("textDocument/didChange")
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2}, "contentChanges": [
        whole(":- sorts b.\n"), {"range": {"start": {"line": 0, "character": 1e300},
                                            "end": {"line": 0, "character": 0}}, "text": "x"}]})
    refused("textDocument/didChange")
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 1e300},
                                        "contentChanges": [whole(":- sorts b.\n")]})
    refused("textDocument/didChange")
    got = s.request("textDocument/hover", at(0, 9))["result"]["contents"]["value"]
    expect("the text as it was", got, "sort a: 0 named objects\nsupersorts: none\nsubsorts: none")
    other = "file:///models/other.ma"
    s.notify("textDocument/didOpen", {"textDocument": {"uri": other, "languageId": "modasp", "version": "1",
                                                       "text": ":- sorts c.\n"}})
    refused("textDocument/didOpen")
    m = s.request("textDocument/documentSymbol", {"textDocument": {"uri": other}})
    expect("not opened", m["error"]["code"], -32602)
    s.notify("workspace/didChangeConfiguration", {"settings": {"partial": "yes", "warn": ["none"]}})
    refused("workspace/didChangeConfiguration")
    for bad_id in (1.5, {"a": 1}, [2], None):
        s.write(frame({"jsonrpc": "2.0", "id": bad_id, "method": "shutdown"}))
        m = s.read()
        expect("id %r" % (bad_id,), (m["id"], m["error"]["code"]), (None, -32600))
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 5},
                                        "contentChanges": [whole(":- sorts b.\n")]})
    expect("still served, not shut down", s.diagnostics()["version"], 5)
    expect("nothing else", s.seen, [])
    s.stop()


def case_unknown_method(s):
    """An unknown request gets MethodNotFound with its id; an unknown notification nothing."""
    s.start()
    s.notify("$/setTrace", {"value": "off"})
    s.notify("textDocument/didSave", {"textDocument": {"uri": URI}})
    m = s.request("workspace/executeCommand", {"command": "x"})
    expect("unknown", (m["error"]["code"], "error" in m), (-32601, True))
    expect("nothing before it", s.seen, [])
    s.stop()


# -- Documents and diagnostics --

def case_diagnostics(s):
    """Every message of --check, errors and warnings with their class as code and the source
    modasp; 0-based lines; columns in UTF-16 units around characters of two, three and four bytes
    (invalid tokens here, each one message); a statement with a syntax error hides no other."""
    s.start()
    text = (":- sorts node.\n"
            ":- objects a, b :: node.\n"
            "\u00e9\u20ac\U0001F600 p <- colr(a). % \u00e9\n"
            "p(X <- q.\n"
            "r <- q.\n")
    got = s.open(text)
    expect("uri and version", (got["uri"], got["version"]), (URI, 1))
    expect("diagnostics", [(where(d), d["severity"], d.get("code"), d["source"]) for d in got["diagnostics"]], [
        ((2, 0, 2, 1), 1, None, "modasp"),
        ((2, 1, 2, 2), 1, None, "modasp"),
        ((2, 2, 2, 4), 1, None, "modasp"),
        ((3, 4, 3, 6), 1, None, "modasp"),
        ((2, 5, 2, 6), 2, "equation", "modasp"),
        ((2, 10, 2, 17), 2, "undefined", "modasp"),
        ((4, 0, 4, 1), 2, "equation", "modasp"),
        ((4, 5, 4, 6), 2, "undefined", "modasp"),
    ])
    expect("invalid", got["diagnostics"][2]["message"], "invalid character '\U0001F600'")
    assert got["diagnostics"][3]["message"].startswith("syntax error, unexpected \"<-\""), got["diagnostics"][3]
    s.stop()


def check_lines(binary, text):
    """What --check says of text as (severity, line, message), its excerpts left out; a count of
    the rest of a class has line 0."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "model.ma")
        with open(path, "w") as f:
            f.write(text)
        err = subprocess.run([binary, "--check", path], capture_output=True, text=True).stderr
    said = []
    for line in err.split("\n"):
        placed = re.match(r"^.*?model\.ma:(\d+):[\d-]+: (\w+): (.*)$", line)
        counted = re.match(r"^.*?model\.ma: (warning): (.*)$", line)
        if placed:
            said.append((placed.group(2), int(placed.group(1)), placed.group(3)))
        elif counted:
            said.append((counted.group(1), 0, counted.group(2)))
    return said


def case_diagnostics_per_class(s):
    """Of each warning class at most diagnosticsPerClass diagnostics are published (100 when the
    initialization option is absent, all of them with 0; settings changed later keep it): the first
    ones, as --check shows its first 20, and one more for each class past the limit that counts the
    rest as --check counts it, in its words, with its class, at the start of the document, in the
    order of --check. Errors have no class: all are published. A limit that is no count refuses
    initialize, which may then be asked again."""
    text = (":- constants r :: boolean.\n" + "".join("p%d <- q%d.\n" % (i, i) for i in range(130)) +
            "r <- .\ns(X <- t.\n")
    severities = {1: "error", 2: "warning"}

    def published(got):
        return [(severities[d["severity"]], d["range"]["start"]["line"] + 1 if d["range"] != ZERO else 0,
                 d["message"]) for d in got]

    def by_code(got):
        counts = {}
        for d in got:
            counts[d.get("code")] = counts.get(d.get("code"), 0) + 1
        return counts

    s.start()
    got = s.open(text)["diagnostics"]
    expect("absent: 100 of a class", by_code(got), {None: 2, "undefined": 101, "equation": 101})
    counted = [(where(d), d["severity"], d["code"], d["message"]) for d in got if "more of class" in d["message"]]
    expect("the counts", counted, [((0, 0, 0, 0), 2, "undefined", "30 more of class undefined not shown"),
                                   ((0, 0, 0, 0), 2, "equation", "30 more of class equation not shown")])
    s.stop()
    for limit, wanted in [(0, {None: 2, "undefined": 130, "equation": 130}), (2000, {None: 2, "undefined": 130, "equation": 130})]:
        other = s.other()
        other.start({"diagnosticsPerClass": limit})
        expect("limit %d" % limit, by_code(other.open(text)["diagnostics"]), wanted)
        other.stop()
    other = s.other()
    other.start({"modasp": {"diagnosticsPerClass": 20}})
    expect("as --check says it", published(other.open(text)["diagnostics"]), check_lines(other.p.args[0], text))
    other.notify("workspace/didChangeConfiguration", {"settings": {"warn": ["all"]}})
    expect("kept by the settings", by_code(other.diagnostics()["diagnostics"]), {None: 2, "undefined": 21, "equation": 21})
    other.stop()
    other = s.other()
    for bad in (-1, 1.5, "5", None):
        m = other.request("initialize", {"capabilities": {}, "initializationOptions": {"diagnosticsPerClass": bad}})
        expect("limit %r" % (bad,), (m["error"]["code"], m["error"]["message"]),
               (-32602, "Invalid params: the setting 'diagnosticsPerClass' is not a number of diagnostics (0 for no limit)"))
    other.seen = []
    other.start({"diagnosticsPerClass": 1})
    expect("initialized after", by_code(other.open(text)["diagnostics"]), {None: 2, "undefined": 2, "equation": 2})
    other.stop()


def case_invalid_character_limit(s):
    """Of 25 invalid characters 20 are published, and one error over the line of the 21st counts the
    other 5: a document of bad bytes gives a bounded number of diagnostics."""
    s.start()
    got = s.open(":- sorts s.\n" + "\0" * 25 + "\n")
    expect("diagnostics", [(where(d), d["severity"], d["message"]) for d in got["diagnostics"]],
           [((1, i, 1, i + 1), 1, "invalid byte 0x00") for i in range(20)]
           + [((1, 0, 1, 25), 1, "5 more invalid-character errors not shown")])
    s.stop()


def case_options(s):
    """Options from initializationOptions, replaced by workspace/didChangeConfiguration (at the top
    or under "modasp"); what they leave out is --check's default. The documents are checked again."""
    text = ":- sorts a.\n:- variables X :: a.\np(X) <- q(X, Y).\n"
    s.start({"warn": ["no-undefined"]})
    expect("without undefined", sorted(d["code"] for d in s.open(text)["diagnostics"]), ["equation", "variable"])
    s.notify("workspace/didChangeConfiguration", {"settings": {"modasp": {"warn": ["none", "variable"]}}})
    expect("variable only", [d["code"] for d in s.diagnostics()["diagnostics"]], ["variable"])
    s.notify("workspace/didChangeConfiguration", {"settings": {}})
    expect("defaults", sorted(d["code"] for d in s.diagnostics()["diagnostics"]),
           ["equation", "undefined", "variable"])
    s.notify("workspace/didChangeConfiguration", {"settings": {"warn": ["nonsense"]}})
    m = s.diagnostics()["diagnostics"]
    expect("unknown class", [(where(d), d["message"]) for d in m], [((0, 0, 0, 0), "unknown warning class 'nonsense'")])
    s.stop()


def case_document_texts(s):
    """A document's text is read as JSON writes it (escapes, a surrogate pair) in an opening and in
    a change; given twice in one change, the last counts, as for any member given twice; a text
    that is no string is refused in an opening or in any change of a message, which then changes
    nothing."""
    s.start()
    got = s.open(":- sorts a.\n% \u00e9\t\U0001F600\n<- q.\n")
    expect("opened", [where(d) for d in got["diagnostics"]], [(2, 3, 2, 4)])
    body = (b'{"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {"textDocument": {"uri": "%s", '
            b'"version": 2}, "contentChanges": [{"text": "<- p.\\n"}, {"text": "ignored", '
            b'"text": "\\ud83d\\ude00 <- r.\\n"}]}}' % URI.encode())
    s.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    expect("the last of two", [(where(d), d.get("code")) for d in s.diagnostics()["diagnostics"]],
           [((0, 0, 0, 2), None), ((0, 6, 0, 7), "undefined")])
    for text in (5, None, {"text": "x"}, ["x"]):
        s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3},
                                            "contentChanges": [{"text": ":- sorts b.\n"}, {"text": text}]})
        m = s.read()
        expect("text %r" % (text,), (m["method"], m["params"]["message"]), (
            "window/showMessage", "modasp could not take textDocument/didChange: Invalid params: 'text' is not a string"))
        s.notify("textDocument/didOpen", {"textDocument": {"uri": URI, "languageId": "modasp", "version": 3, "text": text}})
        expect("opened with text %r" % (text,), s.read()["params"]["message"],
               "modasp could not take textDocument/didOpen: Invalid params: 'text' is not a string")
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 4},
                                        "contentChanges": [{"range": {"start": {"line": 0, "character": 0},
                                                                      "end": {"line": 0, "character": 0}}, "text": "a."}]})
    expect("the text as it was, a. before it", [where(d) for d in s.diagnostics()["diagnostics"]],
           [(0, 2, 0, 4), (0, 0, 0, 1), (0, 8, 0, 9)])
    s.stop()


def case_changes(s):
    """A full change replaces the text (the version follows); a ranged change edits it in UTF-16
    units; closing clears the document's diagnostics and forgets it."""
    s.start()
    model = ":- sorts a.\n:- objects x :: a.\n:- constants f(a) :: boolean.\n<- f(x) & g.\n"
    expect("opened", [where(d) for d in s.open(model)["diagnostics"]], [(3, 10, 3, 11)])
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2}, "contentChanges": [
        {"text": "% \U0001F600\n" + model}]})
    got = s.diagnostics()
    expect("after full change", (got["version"], [where(d) for d in got["diagnostics"]]), (2, [(4, 10, 4, 11)]))
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 3}, "contentChanges": [
        {"range": {"start": {"line": 4, "character": 10}, "end": {"line": 4, "character": 11}}, "text": "f(x)"},
        {"range": {"start": {"line": 0, "character": 2}, "end": {"line": 0, "character": 4}}, "text": "ok"}]})
    got = s.diagnostics()
    expect("after ranged change", (got["version"], got["diagnostics"]), (3, []))
    expect("text", s.request("textDocument/hover", at(4, 11))["result"]["contents"]["value"], "f(a) :: boolean")
    expect("first line", s.request("textDocument/hover", at(1, 9))["result"]["contents"]["value"],
           "sort a: 1 named object\nsupersorts: none\nsubsorts: none")
    # A second document is its own: its diagnostics name it, and it outlives the first.
    other = "file:///models/other.ma"
    expect("second document", (s.open("q.\n", uri=other)["uri"]), other)
    s.notify("textDocument/didClose", {"textDocument": {"uri": URI}})
    expect("closed", s.diagnostics(), {"uri": URI, "diagnostics": []})
    symbols = s.request("textDocument/documentSymbol", {"textDocument": {"uri": other}})
    expect("the other still open", symbols["result"], [])
    expect("forgotten", s.request("textDocument/hover", at(4, 4))["error"]["code"], -32602)
    s.stop()


# -- Questions about names --

MODEL = (":- sorts job >> urgent; machine.\n"             # 0
         ":- objects j1, j2 :: job; j3 :: urgent; m1 :: machine.\n"
         ":- constants runs_on(job) :: machine; late(job) :: boolean.\n"
         ":- variables J :: job.\n"
         "#show runs_on/2. #show late/2. #show runs_on/9.\n"
         "#BEGIN_ASP\n"                                    # 5
         "#show runs_on/2.\n"
         "#END_ASP.\n"
         "% #show runs_on/2.\n"
         "{runs_on(J) = m1}.\n"
         "late(J) <- runs_on(J) = m1 & urgent(J).\n")     # 10


def case_hover(s):
    """A constant shows its declaration, a variable and an object their sorts, a sort its objects'
    count (its subsorts' included) and its super- and subsorts; elsewhere nothing."""
    s.start()
    s.open(MODEL)
    cases = [
        ((9, 3), "runs_on(job) :: machine", (9, 1, 9, 8)),
        ((9, 8), "runs_on(job) :: machine", (9, 1, 9, 8)),  # just after the name
        ((10, 0), "late(job) :: boolean", (10, 0, 10, 4)),
        ((9, 9), "J :: job", (9, 9, 9, 10)),
        ((9, 15), "m1 :: machine", (9, 14, 9, 16)),
        ((0, 10), "sort job: 3 named objects\nsupersorts: none\nsubsorts: urgent", (0, 9, 0, 12)),
        ((10, 31), "sort urgent: 1 named object\nsupersorts: job\nsubsorts: none", (10, 29, 10, 35)),
    ]
    for (line, character), text, span in cases:
        r = s.request("textDocument/hover", at(line, character))["result"]
        expect("hover at %d:%d" % (line, character), (r["contents"]["value"], where(r)), (text, span))
    expect("on an operator", s.request("textDocument/hover", at(10, 8))["result"], None)
    s.stop()


def case_hover_on_numbers(s):
    """A sort says the integers it holds (its subsorts' too) as written, with a #const bound's
    value and, where every bound is known, how many objects that makes; an integer gives the sorts
    whose ranges hold it, a #const name its value (one that bounds no range: as its #const line
    writes it); in a comment, nothing, and nothing for a name whose only #const is commented out."""
    s.start()
    s.open("#const n = 3.\n"                                                              # 0
           ":- sorts disk; peg; slot >> small; mixed.\n"
           ":- objects 1..n :: disk; a, b :: peg; 7, 1..3 :: slot; 5, 2..4 :: small; x :: mixed; 0..m :: mixed.\n"
           ":- constants on(disk) :: peg.\n"
           "<- on(2) = a & on(n) = b.\n"
           "% 2 n\n"                                                                      # 5
           "<- on(9) = a.\n"
           "#show on/2.\n"
           "#const k = 1 + 1. % j\n"                                                    # 8
           "<- on(k) = a & on(j) = b.\n"
           "% #const j = 2.\n")
    line2 = ":- objects 1..n :: disk; a, b :: peg; 7, 1..3 :: slot; 5, 2..4 :: small; x :: mixed; 0..m :: mixed."
    cases = [
        ((1, 10), "sort disk: 1..n (1..3), 3 objects\nsupersorts: none\nsubsorts: none", (1, 9, 1, 13)),
        ((1, 15), "sort peg: 2 named objects\nsupersorts: none\nsubsorts: none", (1, 15, 1, 18)),
        # 1..3 and 2..4 overlap: 1, 2, 3, 4, 5, 7.
        ((1, 20), "sort slot: 7, 1..3, 5, 2..4, 6 objects\nsupersorts: none\nsubsorts: small", (1, 20, 1, 24)),
        ((1, 36), "sort mixed: 0..m, 1 named object\nsupersorts: none\nsubsorts: none", (1, 35, 1, 40)),
        ((4, 6), "2 :: disk, slot, small", (4, 6, 4, 7)),
        ((2, line2.index("5, 2")), "5 :: small", (2, line2.index("5, 2"), 2, line2.index("5, 2") + 1)),
        ((0, 8), "#const n = 3", (0, 7, 0, 8)),
        ((4, 18), "#const n = 3", (4, 18, 4, 19)),
        ((9, 6), "#const k = 1 + 1", (9, 6, 9, 7)),
    ]
    for (line, character), text, span in cases:
        r = s.request("textDocument/hover", at(line, character))["result"]
        expect("hover at %d:%d" % (line, character), (r["contents"]["value"], where(r)), (text, span))
    for line, character, what in [(2, line2.index("m ::"), "an unknown bound"), (5, 2, "a comment"),
                                  (5, 4, "a #const name in a comment"), (6, 6, "an integer of no sort"),
                                  (7, 9, "an arity"), (9, 18, "a name whose #const is commented out")]:
        expect(what, s.request("textDocument/hover", at(line, character))["result"], None)
    s.stop()


def case_definition_and_references(s):
    """From a use to the declaration; the references with or without it, #show lines included
    (name/N with N the arity or one more), raw blocks and comments not."""
    s.start()
    s.open(MODEL)
    r = s.request("textDocument/definition", at(10, 12))["result"]
    expect("definition", (r["uri"], where(r)), (URI, (2, 13, 2, 20)))
    refs = s.request("textDocument/references", dict(at(10, 12), context={"includeDeclaration": True}))["result"]
    expect("references", [where(x) for x in refs], [(2, 13, 2, 20), (9, 1, 9, 8), (10, 11, 10, 18), (4, 6, 4, 13)])
    refs = s.request("textDocument/references", dict(at(9, 9), context={"includeDeclaration": False}))["result"]
    expect("variable uses", [where(x) for x in refs], [(9, 9, 9, 10), (10, 5, 10, 6), (10, 19, 10, 20), (10, 36, 10, 37)])
    expect("nothing", s.request("textDocument/definition", at(4, 2))["result"], None)
    s.stop()


def case_rename(s):
    """Every use, the declaration and the #show lines; raw blocks and comments left alone; refused
    where the new name is taken or is no name of that kind."""
    s.start()
    s.open(MODEL)
    r = s.request("textDocument/rename", dict(at(9, 2), newName="assigned"))["result"]
    expect("edits", sorted((where(e), e["newText"]) for e in r["changes"][URI]), [
        ((2, 13, 2, 20), "assigned"), ((4, 6, 4, 13), "assigned"),
        ((9, 1, 9, 8), "assigned"), ((10, 11, 10, 18), "assigned")])
    r = s.request("textDocument/rename", dict(at(10, 33), newName="rush"))["result"]
    expect("sort", sorted(where(e) for e in r["changes"][URI]), [(0, 16, 0, 22), (1, 32, 1, 38), (10, 29, 10, 35)])
    refusals = [
        ((9, 2), "late", "'late' is taken"),
        ((9, 2), "m1", "'m1' is taken"),
        ((9, 2), "Runs", "'Runs' is not a name for a constant"),
        ((9, 2), "not", "'not' is not a name for a constant"),
        ((9, 2), "a-b", "'a-b' is not a name for a constant"),
        ((9, 9), "j", "'j' is not a name for a variable"),
        ((1, 12), "true", "'true' is taken"),
        ((10, 8), "x", "no declared name here"),
    ]
    for (line, character), name, text in refusals:
        m = s.request("textDocument/rename", dict(at(line, character), newName=name))
        assert "error" in m and m["error"]["message"].startswith(text), (name, m)
    s.stop()


def case_directives_without_hash(s):
    """A directive line written without its '#' (show paint/2.), indented or not, names the
    constant as #show does: references and rename cover it, the comment after it not."""
    s.start()
    s.open(":- sorts node; colour.\n"
           ":- objects n1 :: node; red :: colour.\n"
           ":- constants paint(node) :: colour.\n"
           "show paint/2.\n"
           "  hide paint/2. % paint/2\n"
           "{paint(n1) = red}.\n")
    refs = s.request("textDocument/references", dict(at(5, 2), context={"includeDeclaration": True}))["result"]
    expect("references", [where(x) for x in refs], [(2, 13, 2, 18), (5, 1, 5, 6), (3, 5, 3, 10), (4, 7, 4, 12)])
    r = s.request("textDocument/rename", dict(at(3, 6), newName="colour_of"))["result"]
    expect("rename", sorted(where(e) for e in r["changes"][URI]),
           [(2, 13, 2, 18), (3, 5, 3, 10), (4, 7, 4, 12), (5, 1, 5, 6)])
    s.stop()


def case_optimisation_uses(s):
    """The names of an optimisation statement, in its weights, tuples and conditions, are uses:
    references and rename reach them."""
    s.start()
    s.open(":- sorts item.\n"
           ":- objects pen :: item.\n"
           ":- constants cost(item) :: item; got(item) :: boolean.\n"
           ":- variables I :: item.\n"
           "#minimize { 1@2,I : got(I) & cost(I) = pen; 2,pen : not got(pen) }.\n")
    refs = s.request("textDocument/references", dict(at(2, 34), context={"includeDeclaration": False}))["result"]
    expect("references", [where(x) for x in refs], [(4, 20, 4, 23), (4, 56, 4, 59)])
    r = s.request("textDocument/rename", dict(at(4, 16), newName="Thing"))["result"]
    expect("rename", sorted(where(e) for e in r["changes"][URI]),
           [(3, 13, 3, 14), (4, 16, 4, 17), (4, 24, 4, 25), (4, 34, 4, 35)])
    s.stop()


def case_rename_keeps_meaning(s):
    """A rename onto a name the model already gives a meaning is refused: the predefined sort
    boolean and its objects, a #const name, an atom used undeclared; a fresh name is taken."""
    s.start()
    text = open(os.path.join(EXAMPLES, "graph_colouring.ma")).read()
    s.open(text)
    lines = text.split("\n")

    def place(word, line_text):
        line = next(i for i, l in enumerate(lines) if l.startswith(line_text))
        return at(line, lines[line].index(word))

    node = place("node", ":- sorts")
    expensive = place("expensive", ":- constants used")
    for where, name, text in [(node, "boolean", "'boolean' is taken"), (node, "true", "'true' is taken"),
                              (expensive, "n", "'n' is taken: the model uses it already"),
                              (expensive, "paint", "'paint' is taken")]:
        m = s.request("textDocument/rename", dict(where, newName=name))
        assert "error" in m and m["error"]["message"].startswith(text), (name, m)
    r = s.request("textDocument/rename", dict(expensive, newName="costly"))["result"]
    expect("a fresh name", len(r["changes"][URI]), 5)
    s.open(":- constants p :: boolean.\np <- q.\nr <- q.\n")
    m = s.request("textDocument/rename", dict(at(0, 13), newName="q"))
    expect("an atom used undeclared", m["error"]["message"], "'q' is taken: the model uses it already")
    s.stop()


def case_symbols_and_completion(s):
    """The document's sorts, constants and variables by kind, with their declarations; completion
    where no narrower place is known (in a choice) offers every declared name, objects too, with
    its declaration as detail."""
    s.start()
    s.open(MODEL)
    got = s.request("textDocument/documentSymbol", {"textDocument": {"uri": URI}})["result"]
    expect("symbols", [(x["name"], x["kind"], x["detail"]) for x in got], [
        ("job", 5, "sort job >> urgent"), ("machine", 5, "sort machine"), ("urgent", 5, "sort urgent"),
        ("runs_on/1", 12, "runs_on(job) :: machine"), ("late/1", 12, "late(job) :: boolean"),
        ("J", 13, "J :: job")])
    items = s.request("textDocument/completion", at(9, 1))["result"]
    expect("completion", sorted((x["label"], x["kind"], x["detail"]) for x in items), sorted([
        ("job", 7, "sort job >> urgent"), ("machine", 7, "sort machine"), ("urgent", 7, "sort urgent"),
        ("j1", 20, "j1 :: job"), ("j2", 20, "j2 :: job"), ("j3", 20, "j3 :: urgent"), ("m1", 20, "m1 :: machine"),
        ("runs_on", 3, "runs_on(job) :: machine"), ("late", 3, "late(job) :: boolean"), ("J", 6, "J :: job")]))
    s.stop()


PLACES = (":- sorts disk; peg >> big_peg; time; wide.\n"
          ":- objects 1..n :: disk; a, b :: peg; c :: big_peg; 0..h-1 :: time; 1..150 :: wide.\n"
          ":- constants on(disk, time) :: peg; moved(time) :: boolean; at(wide) :: wide.\n"
          ":- variables D :: disk; P :: peg; Q :: big_peg; T :: time; W :: wide.\n"
          "#const n = 3. #const h = 4.\n")


def case_completion_by_place(s):
    """Completion reads the cursor's place from the text before it, half-typed as it may be: after
    f(...) = the objects and variables of f's value sort (its subsorts' included; a range as itself
    and at most 100 of its integers), in an argument those of that argument's sort, after ':-' the
    declaration words, at a statement's start the constants and the keywords; elsewhere every name."""
    s.start()
    s.open(PLACES)
    peg = ["a", "b", "c", "P", "Q"]
    disk = ["1..n", "1", "2", "3", "D"]
    time = ["0..h-1", "0", "1", "2", "3", "T"]
    start = ["on", "moved", "at", "not", "#show", "#hide", "#const", "#BEGIN_ASP"]
    everything = ["disk", "peg", "time", "wide", "a", "b", "big_peg", "c", "on", "moved", "at",
                  "D", "P", "Q", "T", "W"]
    cases = [
        ("<- on(D,T) = ", peg),
        ("<- on(D,T) = b", peg),                      # a word begun
        ("<- on(D, T+1)   =\n  ", peg),
        ("<- moved(T) & on(D, T) = ", peg),
        ("<- moved(T) = ", ["true", "false"]),
        ("<- on(", disk),
        ("<- on(D, ", time),
        ("<- on(D, moved(", time),                    # the inner constant's argument
        (":- ", ["sorts", "objects", "constants", "variables"]),
        (":- var", ["sorts", "objects", "constants", "variables"]),
        ("", start),
        ("mo", start),
        ("<- X != ", everything),
        ("<- on(D,T) = P & ", everything),
        ("<- nothing(D) = ", everything),             # no such constant
        (":- constants at(", everything),              # a declaration's argument sorts
    ]
    version = 1
    for typed, wanted in cases:
        version += 1
        s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                            "contentChanges": [{"text": PLACES + typed}]})
        s.diagnostics()
        lines = (PLACES + typed).split("\n")
        items = s.request("textDocument/completion", at(len(lines) - 1, len(lines[-1])))["result"]
        expect("completion after %r" % typed, [x["label"] for x in items], wanted)
    # A range offers itself and its first 100 integers.
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version + 1},
                                        "contentChanges": [{"text": PLACES + "<- at(1) = "}]})
    s.diagnostics()
    items = s.request("textDocument/completion", at(5, 11))["result"]
    expect("a wide range", [(x["label"], x["detail"]) for x in items],
           [("1..150", "1..150 :: wide")] + [(str(i), "%d :: wide" % i) for i in range(1, 101)] + [("W", "W :: wide")])
    s.stop()


def decode_tokens(data, legend):
    """Semantic tokens as (line, start, length, type, modifiers), undoing the relative encoding:
    a token's line after the previous one's, its start after the previous one's on that line."""
    tokens, line, start = [], 0, 0
    assert len(data) % 5 == 0, data
    for i in range(0, len(data), 5):
        line_step, start_step, length, kind, bits = data[i:i + 5]
        line += line_step
        start = start + start_step if line_step == 0 else start_step
        modifiers = [m for b, m in enumerate(legend["tokenModifiers"]) if bits >> b & 1]
        tokens.append((line, start, length, legend["tokenTypes"][kind], modifiers))
    return tokens


def case_semantic_tokens(s):
    """Every name a token of its kind (sorts types, objects enum members, constants functions,
    variables variables; declarations marked), decoded with the legend initialize announced: in
    UTF-16 columns after characters of two and four bytes (invalid ones here, skipped by the check),
    in a directive line without its '#',
    none in raw blocks and comments; after a change, the new text's."""
    provider = s.start()["result"]["capabilities"]["semanticTokensProvider"]
    expect("full document", provider["full"], True)
    legend = provider["legend"]
    s.open(":- sorts job >> urgent; machine.\n"
           ":- objects j1 :: urgent; m1 :: machine.\n"
           ":- constants runs_on(job) :: machine.\n"
           ":- variables J :: job.\n"
           "show runs_on/2. % m1\n"
           "#BEGIN_ASP\n"
           "runs_on(j1, m1).\n"
           "#END_ASP.\n"
           "\u00e9\U0001F600 {runs_on(J) = m1}.\n")
    tokens = {"textDocument": {"uri": URI}}
    declared = ["declaration"]
    expect("tokens", decode_tokens(s.request("textDocument/semanticTokens/full", tokens)["result"]["data"], legend), [
        (0, 9, 3, "type", declared), (0, 16, 6, "type", []), (0, 24, 7, "type", declared),
        (1, 11, 2, "enumMember", declared), (1, 17, 6, "type", declared), (1, 25, 2, "enumMember", declared),
        (1, 31, 7, "type", []),
        (2, 13, 7, "function", declared), (2, 21, 3, "type", []), (2, 29, 7, "type", []),
        (3, 13, 1, "variable", declared), (3, 18, 3, "type", []),
        (4, 5, 7, "function", []),
        (8, 5, 7, "function", []), (8, 13, 1, "variable", []), (8, 18, 2, "enumMember", []),
    ])
    s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                        "contentChanges": [{"text": ":- sorts a.\n\n  :- objects x :: a.\n"}]})
    s.diagnostics()
    expect("after a change", decode_tokens(s.request("textDocument/semanticTokens/full", tokens)["result"]["data"], legend),
           [(0, 9, 1, "type", declared), (2, 13, 1, "enumMember", declared), (2, 18, 1, "type", [])])
    absent = s.request("textDocument/semanticTokens/full", {"textDocument": {"uri": "file:///absent.ma"}})
    expect("not open", absent["error"]["code"], -32602)
    s.stop()


def case_code_actions(s):
    """Quick fixes come from the fixes a diagnostic carries: a range without one gets none."""
    s.start()
    s.open(":- sorts a.\np <- q.\n")
    r = s.request("textDocument/codeAction", {"textDocument": {"uri": URI}, "range": {
        "start": {"line": 1, "character": 0}, "end": {"line": 1, "character": 7}},
        "context": {"diagnostics": []}})
    expect("no fixes", r["result"], [])
    s.stop()


def apply_edit(text, edit):
    """The text with one edit of the protocol applied (its positions in a text of ASCII alone)."""
    lines = text.split("\n")
    def offset(p):
        return sum(len(l) + 1 for l in lines[:p["line"]]) + p["character"]
    r = edit["range"]
    return text[:offset(r["start"])] + edit["newText"] + text[offset(r["end"]):]


def case_quick_fixes_of_habits(s):
    """The quick fix of each note on other languages' habits and of a #show of a near name, offered
    once over the whole document, and the model the edit makes has no error: a capitalised constant,
    '<>', a '%*' block comment (two errors, one fix), '_', 'not(' around a literal and around a
    formula, and the atom named not that 'not(q)' makes with nothing else wrong."""
    s.start()
    head = (":- sorts node; colour.\n:- objects 1..3 :: node; red, green :: colour.\n"
            ":- constants paint(node) :: colour; edge(node, node) :: boolean.\n:- variables X, Y :: node.\n")
    rows = [
        ("Paint(1) = red.\n", "Replace 'Paint' with 'paint'", "paint(1) = red.\n"),
        ("<- edge(X, Y) & X <> Y.\n", "Replace '<>' with '!='", "<- edge(X, Y) & X != Y.\n"),
        ("%* a block\n   of text *%\npaint(1) = red.\n", "Replace '   of text *%' with '%   of text *%'",
         "%* a block\n%   of text *%\npaint(1) = red.\n"),
        ("<- edge(1, _).\n", "Replace '_' with 'V'", "<- edge(1, V).\n"),
        ("<- not(paint(1) = red).\n", "Replace 'not(paint(1) = red)' with 'not paint(1) = red'",
         "<- not paint(1) = red.\n"),
        ("<- not(paint(1) = red & edge(1, 2)).\n", "Replace 'not(' with 'not ('",
         "<- not (paint(1) = red & edge(1, 2)).\n"),
        ("paint(1) = red <- not(edge(1, 2)).\n", "Replace 'not(edge(1, 2))' with 'not edge(1, 2)'",
         "paint(1) = red <- not edge(1, 2).\n"),
        ("#show paint/3.\n", "Replace 'paint/3' with 'paint/2'", "#show paint/2.\n"),
    ]
    s.open(head)
    version = 1
    whole = {"start": {"line": 0, "character": 0}, "end": {"line": 12, "character": 0}}
    for body, title, fixed in rows:
        version += 1
        s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                            "contentChanges": [{"text": head + body}]})
        s.diagnostics()
        actions = s.request("textDocument/codeAction", {"textDocument": {"uri": URI}, "range": whole,
                                                        "context": {"diagnostics": []}})["result"]
        expect("the fixes of %r" % body, [a["title"] for a in actions], [title])
        edits = actions[0]["edit"]["changes"][URI]
        expect("one edit for %r" % body, len(edits), 1)
        text = apply_edit(head + body, edits[0])
        expect("fixed %r" % body, text, head + fixed)
        version += 1
        s.notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                            "contentChanges": [{"text": text}]})
        errors = [d["message"] for d in s.diagnostics()["diagnostics"] if d["severity"] == 1]
        expect("errors after fixing %r" % body, errors, [])
    s.stop()


CASES = {name[5:].replace("_", "-"): f for name, f in sorted(globals().items()) if name.startswith("case_")}


def main():
    if sys.argv[1:2] == ["--list"]:
        print("\n".join(CASES))
        return 0
    binary, name = sys.argv[1], sys.argv[2]
    s = Server(binary)
    try:
        if CASES[name](s) == SKIPPED:
            return SKIPPED
    finally:
        if s.p.poll() is None:
            s.p.kill()
            s.p.wait()
    print("passed: %s" % name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
