"""A client of the Language Server Protocol over pipes, for the tests and
the benchmark: it starts the real polytag-lsp, writes framed messages and
reads the server's, one at a time, in order."""
import json
import os
import subprocess
import threading


def frame(message):
    """A message as the protocol frames it: the bytes of a dict, or bytes as they are."""
    body = message if isinstance(message, bytes) else json.dumps(message).encode("utf-8")
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Client:
    def __init__(self, command, cwd=None):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd)
        self.next_id = 1
        self.stderr = b""
        self._stderr_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr_reader.start()

    def _read_stderr(self):
        self.stderr = self.process.stderr.read()

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        self.write(frame(message))

    def notify(self, method, params=None):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)

    def request(self, method, params=None, send_only=False):
        """Sends a request; returns its id when `send_only`, else its answer
        (the notifications before it are kept in `self.notes`)."""
        id = self.next_id
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": id, "method": method}
        if params is not None:
            message["params"] = params
        self.send(message)
        return id if send_only else self.answer(id)

    def read(self):
        """The server's next message, or None at the end of its output."""
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = self.process.stdout.read(1)
            if not byte:
                return None
            header += byte
        fields = dict(line.split(": ", 1) for line in header.decode("ascii").split("\r\n") if line)
        body = self.process.stdout.read(int(fields["Content-Length"]))
        return json.loads(body.decode("utf-8"))

    def answer(self, id):
        """The response to request `id`; the notifications that came first are kept."""
        self.notes = []
        while True:
            message = self.read()
            if message is None:
                raise AssertionError("the server ended before it answered request %r" % id)
            if "method" not in message and message.get("id") == id:
                return message
            self.notes.append(message)

    def next_notification(self, method):
        while True:
            message = self.read()
            if message is None:
                raise AssertionError("the server ended before it sent " + method)
            if message.get("method") == method:
                return message["params"]

    def initialize(self, capabilities=None, **params):
        params = dict(params, processId=os.getpid(), capabilities=capabilities or {})
        answer = self.request("initialize", params)
        self.notify("initialized", {})
        return answer

    def open(self, uri, text, language="html", version=1):
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": language, "version": version, "text": text}})
        return self.diagnostics(uri)

    def diagnostics(self, uri):
        """The next diagnostics published for `uri`."""
        while True:
            params = self.next_notification("textDocument/publishDiagnostics")
            if params["uri"] == uri:
                return params

    def finish(self):
        """shutdown, exit: the exit status."""
        self.request("shutdown")
        self.notify("exit")
        return self.wait()

    def wait(self):
        self.process.stdin.close()
        status = self.process.wait(timeout=30)
        self._stderr_reader.join()
        self.process.stdout.close()
        self.process.stderr.close()
        return status
