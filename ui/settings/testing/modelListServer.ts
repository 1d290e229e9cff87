// A model-list server on 127.0.0.1 for the probe tests: each test sets how it
// answers, and the server records what it was asked.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

export interface RecordedRequest {
  method: string;
  path: string;
  authorization: string | undefined;
  contentType: string | undefined;
}

export type Responder = (request: IncomingMessage, response: ServerResponse) => void;

export interface ModelListServer {
  origin: string;
  requests: RecordedRequest[];
  respondWith: (responder: Responder) => void;
  close: () => Promise<void>;
}

export function json(status: number, body: unknown, statusText?: string): Responder {
  return (_request, response) => {
    const text = typeof body === "string" ? body : JSON.stringify(body);
    response.writeHead(status, statusText ?? "", { "Content-Type": "application/json" });
    response.end(text);
  };
}

export async function startModelListServer(): Promise<ModelListServer> {
  let responder: Responder = json(200, { data: [] });
  const requests: RecordedRequest[] = [];
  const server = createServer((request, response) => {
    requests.push({
      method: request.method ?? "",
      path: request.url ?? "",
      authorization: request.headers.authorization,
      contentType: request.headers["content-type"],
    });
    responder(request, response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    requests,
    respondWith: (next) => {
      responder = next;
    },
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
